#pragma once

#include <libQuend/functionalmodel.h>

#include <string>
#include <vector>

// Reads a version 5 document back into a library model by the program's reading rules, so
// the writer's output can be checked without the application.
struct ReadModel : libQuend::FunctionalModel
{
    ReadModel() : FunctionalModel(500, 500, nullptr) {}
    void addTextBox(libQuend::TextBox* box) { m_textBoxes.push_back(box); }
    std::vector<std::string> pluginNames;
};

// False with a message when the XML is not well-formed.
bool readDocument(const std::string& document, ReadModel& model, std::string* error);
