/*
 * Carries out the runs without a window: exporting, arranging or checking models, and answering
 * help and version. run() parses the arguments, refuses combinations that do not go together and
 * hands over to exportModel(), arrangeModel() or checkModels(). Each of these loads its model
 * through readModel() into a scene of its own and returns the exit status. The static functions
 * for the arguments and the platform come earlier, as main() needs them before the application
 * object exists.
 */
#include "app/commandline.h"

#include "app/checkreport.h"
#include "app/consoleguiinterface.h"
#include "app/version.h"
#include "app/workspaceimage.h"
#include "fileformat/modeldocument.h"
#include "fileformat/velmoraxmlhandler.h"
#include "layout/modelarranger.h"
#include "scene/functionalmodel.h"

#include <libQuend/modelchecker.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// isOption() does not count an argument that starts like this and the constructor drops it, so it
// neither keeps the editor from opening nor reaches the parser.
const QLatin1String processSerialNumberPrefix("-psn");
// readModel() tells a parse error from other messages by this beginning, so it must match the
// wording of the XML handler.
const QLatin1String parseErrorPrefix("Parse error at line");
// In lower case, as exportModel() lowers the suffix before it looks here.
const QStringList exportFormats = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")};

// "--check", "-h" and also a lone "-" count as options; "-psn_0_123" does not.
bool isOption(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-')) && !argument.startsWith(processSerialNumberPrefix);
}

// Flushed after each line, so that answers and complaints keep their order when both streams end
// in the same place.
void say(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString programName()
{
    // Taken from the executable, so a renamed program speaks under its new name; the fixed name
    // stands in when the path is not known.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QStringLiteral("velmora") : name;
}

// One message as a command-line tool writes it: the program's name, what it is about, the text.
void complain(std::FILE* err, const QString& subject, const QString& text)
{
    say(err, programName() + QStringLiteral(": ") + (subject.isEmpty() ? QString() : subject + QStringLiteral(": "))
                 + text);
}

// Returns the status as well, so that a caller can complain and leave in one statement.
int usageError(std::FILE* err, const QString& text)
{
    complain(err, QString(), text);
    say(err, QStringLiteral("Try '%1 --help' for more information.").arg(programName()));
    return CommandLine::UsageError;
}

} // namespace

// Starts behind the program's name. main() asks twice: with "-platform offscreen" alone the raw
// arguments answer true, but after Qt has taken out its own options the answer is false and the
// editor opens.
bool CommandLine::hasOptions(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (isOption(arguments.at(i)))
            return true;
    return false;
}

// For use before the application object exists, when QCoreApplication::arguments() cannot be asked
// yet.
QStringList CommandLine::arguments(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

void CommandLine::selectPlatformWithoutDisplay()
{
    // QT_QPA_PLATFORM counts as chosen even when it is set to nothing, while an empty DISPLAY or
    // WAYLAND_DISPLAY counts as no display.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // Qt reads this variable while the application object is constructed; set later, it would have
    // no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

CommandLine::CommandLine(QStringList arguments)
    : m_arguments(std::move(arguments))
{
    // The first argument stays whatever it looks like, because the parser takes it for the
    // program's name. An empty list has to start at 0, since begin() + 1 would lie past its end.
    m_arguments.erase(std::remove_if(m_arguments.begin() + (m_arguments.isEmpty() ? 0 : 1), m_arguments.end(),
                                     [](const QString& a) { return a.startsWith(processSerialNumberPrefix); }),
                      m_arguments.end());
}

int CommandLine::run(std::FILE* out, std::FILE* err) const
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora, an editor for functional models of engineered products.\n"
                       "Without options it opens the editor, on MODEL when one is given."));
    // Qt's own help option would also offer --help-all, which has nothing more to say here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Writes MODEL as an image to OUTPUT without opening a window. The suffix of OUTPUT "
                       "chooses the format: .png, .svg or .pdf."),
        QStringLiteral("OUTPUT"));
    parser.addOption(exportOption);
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Pixels per model unit of a PNG export (default 3). A picture too large to write "
                       "is drawn at the largest scale that fits, with a warning."),
        QStringLiteral("S"));
    parser.addOption(scaleOption);
    const QCommandLineOption noGridOption(QStringLiteral("no-grid"),
                                          QStringLiteral("Leaves the background grid out of the export."));
    parser.addOption(noGridOption);
    const QCommandLineOption arrangeOption(
        QStringLiteral("arrange"),
        QStringLiteral("Arranges MODEL from left to right along its flows and writes it to OUTPUT without "
                       "opening a window."),
        QStringLiteral("OUTPUT"));
    parser.addOption(arrangeOption);
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Checks each MODEL against the rules of the functional vocabulary without opening a window: "
                       "one line per finding and a summary per model. Exits with 0 when no model has an error, "
                       "1 when one has, 2 when a model cannot be read."));
    parser.addOption(checkOption);
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          QStringLiteral("How --check writes its findings: text (the default) or json."),
                                          QStringLiteral("FORMAT"), QStringLiteral("text"));
    parser.addOption(formatOption);
    parser.addPositionalArgument(QStringLiteral("MODEL"), QStringLiteral("The model file (.velmora); --check takes several."),
                                 QStringLiteral("[MODEL...]"));

    // parse() leaves the outcome to us; process() would print the error and end the program
    // itself, passing by err and the returned status.
    if (!parser.parse(m_arguments))
        return usageError(err, parser.errorText());

    // Help comes before version, and both before the checks on combinations: "--help --export
    // a.png" shows the help though no model is given. An unknown option has already been refused
    // above.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), out);
        std::fflush(out);
        return Success;
    }
    if (parser.isSet(version)) {
        say(out, QCoreApplication::applicationName() + QLatin1Char(' ') + velmoraVersion());
        return Success;
    }
    if (parser.isSet(checkOption)) {
        if (parser.isSet(exportOption) || parser.isSet(arrangeOption))
            return usageError(err, QStringLiteral("--check cannot be used together with --export or --arrange."));
        // Without --format this holds the default "text". Given twice it holds two values and is
        // refused, even if they are the same.
        const QStringList formats = parser.values(formatOption);
        const QString format = formats.isEmpty() ? QStringLiteral("text") : formats.last();
        if (formats.size() > 1 || (format != QLatin1String("text") && format != QLatin1String("json")))
            return usageError(err, QStringLiteral("--format is text or json."));
        const QStringList models = parser.positionalArguments();
        if (models.isEmpty())
            return usageError(err, QStringLiteral("--check needs at least one model file."));
        return checkModels(models, format == QLatin1String("json"), out, err);
    }
    // isSet() is false for a mere default value, so this catches only a --format that was really
    // given.
    if (parser.isSet(formatOption))
        return usageError(err, QStringLiteral("--format goes with --check."));
    if (parser.isSet(exportOption) && parser.isSet(arrangeOption))
        return usageError(err, QStringLiteral("Give either --export or --arrange, not both."));
    // Reached when options are given but none of them names a task, as in "--scale 2 MODEL".
    if (!parser.isSet(exportOption) && !parser.isSet(arrangeOption))
        return usageError(err, QStringLiteral("Nothing to do: export with --export OUTPUT MODEL, arrange with "
                                              "--arrange OUTPUT MODEL, check with --check MODEL..., or give only a "
                                              "model file to open it."));

    const bool arranging = parser.isSet(arrangeOption);
    const QString optionName = arranging ? QStringLiteral("--arrange") : QStringLiteral("--export");
    const QStringList outputs = parser.values(arranging ? arrangeOption : exportOption);
    if (outputs.size() > 1)
        return usageError(err, QStringLiteral("%1 takes one output file.").arg(optionName));
    const QStringList models = parser.positionalArguments();
    if (models.size() != 1)
        return usageError(err, models.isEmpty() ? QStringLiteral("%1 needs the model file to read.").arg(optionName)
                                                : QStringLiteral("%1 reads one model file.").arg(optionName));
    if (arranging)
        return arrangeModel(outputs.first(), models.first(), err);
    WorkspaceImage::Options options;
    if (parser.isSet(scaleOption)) {
        bool ok = false;
        options.scale = parser.value(scaleOption).toDouble(&ok);
        if (!ok || !(options.scale > 0) || options.scale > 100)
            return usageError(err, QStringLiteral("--scale takes a number above 0 and at most 100, not \"%1\".")
                                       .arg(parser.value(scaleOption)));
    }
    options.grid = !parser.isSet(noGridOption);
    return exportModel(outputs.first(), models.first(), options, err);
}

int CommandLine::exportModel(const QString& output, const QString& model, const WorkspaceImage::Options& options,
                             std::FILE* err)
{
    // Only what follows the last dot counts: "plan.v2.PNG" gives "png". Tested before the model is
    // read, so a wrong name costs no loading.
    const QString format = QFileInfo(output).suffix().toLower();
    if (!exportFormats.contains(format))
        return usageError(err, QStringLiteral("%1: the output must end in .png, .svg or .pdf.").arg(output));

    // The host services outlive the scene: the scene's plugins may still call them while it goes.
    ConsoleGuiInterface gui([&](const QString& title, const QString& text) { complain(err, title, text); });
    FunctionalModel scene(nullptr, &gui);
    if (!readModel(model, &scene, err))
        return Failure;

    QString error;
    QString notice;
    if (!WorkspaceImage::write(&scene, output, format, options, &error, &notice)) {
        complain(err, QString(), error);
        return Failure;
    }
    // The image is written by now, so a notice goes to err but does not change the status.
    if (!notice.isEmpty())
        complain(err, output, notice);
    return Success;
}

int CommandLine::arrangeModel(const QString& output, const QString& model, std::FILE* err)
{
    ConsoleGuiInterface gui([&](const QString& title, const QString& text) { complain(err, title, text); });
    FunctionalModel scene(nullptr, &gui);
    if (!readModel(model, &scene, err))
        return Failure;

    // The empty scope means every function. On failure we leave before saving, so OUTPUT is not
    // touched.
    if (!ModelArranger::arrangeNow(&scene, {})) {
        complain(err, model, QStringLiteral("The model could not be arranged."));
        return Failure;
    }

    // Written whole or not at all: a failed run never leaves half a model behind.
    QString error;
    if (!saveModelDocument(output, scene, &error)) {
        complain(err, QString(), QStringLiteral("Cannot write file %1:\n%2.").arg(output, error));
        return Failure;
    }
    return Success;
}

bool CommandLine::readModel(const QString& model, FunctionalModel* scene, std::FILE* err)
{
    QFile file(model);
    // Bytes for the XML reader to decode (see VelmoraWindow::open).
    if (!file.open(QIODevice::ReadOnly)) {
        complain(err, QString(), QStringLiteral("Cannot read file %1:\n%2.").arg(model, file.errorString()));
        return false;
    }

    bool parseError = false;
    // Every message is passed on under the model's name in place of its title. Only a parse error
    // makes the read fail from here; other messages leave that to the tests after parsing.
    auto report = [&](const QString& title, const QString& text) {
        Q_UNUSED(title);
        if (text.startsWith(parseErrorPrefix))
            parseError = true;
        complain(err, model, text);
    };

    VelmoraXmlHandler handler(nullptr, scene);
    handler.setMessageSink(report);
    const bool whole = handler.parse(&file);
    file.close();
    // A model that lost a function or flow on the way in would come out as something else.
    if (!whole || parseError || handler.skippedElements() > 0)
        return false;

    // As the editor does after a load: the workspace grows to hold everything read.
    scene->resize(QSizeF());
    return true;
}

int CommandLine::checkModels(const QStringList& models, bool json, std::FILE* out, std::FILE* err)
{
    // Kept apart over the whole loop, so that one bad model does not stop the rest from being
    // checked and the status can be chosen at the end.
    bool unreadable = false;
    bool errors = false;
    QJsonArray reports;
    for (const QString& model : models) {
        ConsoleGuiInterface gui([&](const QString& title, const QString& text) { complain(err, title, text); });
        FunctionalModel scene(nullptr, &gui);
        if (!readModel(model, &scene, err)) {
            unreadable = true;
            // An unreadable model still gets an entry, so the list has one for each MODEL, in the
            // order given.
            if (json)
                reports.append(QJsonObject{{QStringLiteral("model"), model}, {QStringLiteral("readable"), false}});
            continue;
        }
        const CheckReport report(model, libQuend::ModelChecker::check(scene));
        errors = errors || report.hasErrors();
        if (json) {
            QJsonObject object = report.toJson();
            object.insert(QStringLiteral("readable"), true);
            reports.append(object);
            continue;
        }
        for (const QString& line : report.lines())
            say(out, line);
        say(out, report.summary());
    }
    if (json) {
        const QJsonObject document{{QStringLiteral("models"), reports}};
        // Written directly and not through say(): toJson() gives UTF-8, which JSON calls for,
        // while say() would convert to the local encoding.
        std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), out);
        std::fflush(out);
    }
    // Unreadable outweighs errors: one model with errors and one that cannot be read give 2, the
    // first alone gives 1.
    return unreadable ? UsageError : errors ? Failure : Success;
}
