#pragma once

#include "app/workspaceimage.h"

#include <QStringList>

#include <cstdio>

class FunctionalModel;

// What the command line asks for beyond a model file to open in the editor: exporting a
// model as an image without a window, and the usual help and version answers.
//
//   velmora [MODEL]                  opens the editor (on MODEL)
//   velmora --export OUTPUT [--scale S] [--no-grid] MODEL
//                                    writes MODEL as PNG, SVG or PDF by OUTPUT's suffix
//   velmora --arrange OUTPUT MODEL   writes MODEL arranged from left to right to OUTPUT
//   velmora --check [--format text|json] MODEL...
//                                    checks each MODEL against the vocabulary's rules
//   velmora --help | --version
class CommandLine
{
public:
    enum Status { Success = 0, Failure = 1, UsageError = 2 };

    // True when an argument after the program starts with "-", leaving out the "-psn..."
    // argument the platform may add. Without options the editor starts, so a plain file name
    // still opens that file.
    static bool hasOptions(const QStringList& arguments);
    static QStringList arguments(int argc, char** argv);

    // Lets a run without a window work where there is no display at all: chooses the
    // offscreen platform unless a platform was chosen or a display is at hand. Must run
    // before the application object exists.
    static void selectPlatformWithoutDisplay();

    explicit CommandLine(QStringList arguments);

    // Does what the options ask and returns the exit status; needs the application object.
    // Answers go to out, messages and errors to err.
    int run(std::FILE* out, std::FILE* err) const;

private:
    // Reads a model file into the scene, reporting every problem on err; false when the file
    // could not be read whole.
    static bool readModel(const QString& model, FunctionalModel* scene, std::FILE* err);
    // Reads the model and writes its image; the format comes from the output's suffix.
    static int exportModel(const QString& output, const QString& model, const WorkspaceImage::Options& options,
                           std::FILE* err);
    // Reads the model, arranges all of it and writes the model document.
    static int arrangeModel(const QString& output, const QString& model, std::FILE* err);
    // Prints the findings of each model; 2 when one cannot be read, else 1 when one has an error.
    static int checkModels(const QStringList& models, bool json, std::FILE* out, std::FILE* err);

    QStringList m_arguments;
};
