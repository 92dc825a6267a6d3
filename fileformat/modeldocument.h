#pragma once

#include <string>

class FunctionalModel;
class QIODevice;
class QString;

/// The whole model document as the editor saves it, in UTF-8.
std::string modelDocument(const FunctionalModel& model);

/// Writes the whole model document as the editor saves it: the XML frame of version "5", the
/// model's plugins and the model itself. False when the device did not take all of it; the
/// device's errorString() then says why.
bool writeModelDocument(QIODevice* device, const FunctionalModel& model);

/// Saves the model document to the file at `path` whole or not at all: it is written beside
/// the old file and renamed over it only once complete, so a failed or interrupted save
/// leaves the previous file as it was. False with the reason in `error` otherwise.
bool saveModelDocument(const QString& path, const FunctionalModel& model, QString* error);

/// Saves a document already built the same way. It reads no model, so it may run on any thread.
bool saveDocumentBytes(const QString& path, const std::string& document, QString* error);
