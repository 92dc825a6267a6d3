#pragma once

class FunctionalModel;
class QIODevice;

/// Writes the whole model document as the editor saves it: the XML frame of version "5", the
/// model's plugins and the model itself. False when the device did not take all of it; the
/// device's errorString() then says why.
bool writeModelDocument(QIODevice* device, const FunctionalModel& model);
