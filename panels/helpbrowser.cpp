/*
 * Rewrites HTML help pages as they are loaded, so that the text shown carries the key names of the
 * current platform. loadResource() fetches the page through the base class, withPlatformKeys()
 * fills in the placeholders, and platformKeyName() supplies each name; the last two are static and
 * keep no state.
 */
#include "panels/helpbrowser.h"

#include <QKeySequence>
#include <QTextDocument>

#include <utility>

HelpBrowser::HelpBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
}

QString HelpBrowser::platformKeyName(Qt::Key key)
{
#ifdef Q_OS_MACOS
    // Qt's native text gives only the symbols there; the guide names the key as well.
    switch (key) {
    case Qt::Key_Control: return QStringLiteral("Command (\u2318)");
    case Qt::Key_Alt: return QStringLiteral("Option (\u2325)");
    case Qt::Key_Meta: return QStringLiteral("Control (\u2303)");
    case Qt::Key_Shift: return QStringLiteral("Shift (\u21E7)");
    case Qt::Key_Backspace: return QStringLiteral("Delete (\u232B)");
    case Qt::Key_Menu: return QStringLiteral("Control-click");
    default: break;
    }
#endif
    switch (key) {
    // A letter is added so that the modifier appears as a prefix, then the last two characters are
    // cut: "Ctrl+A" becomes "Ctrl".
    case Qt::Key_Control: return QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText).chopped(2);
    case Qt::Key_Alt: return QKeySequence(Qt::ALT | Qt::Key_A).toString(QKeySequence::NativeText).chopped(2);
    case Qt::Key_Shift: return QKeySequence(Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText).chopped(2);
    default: return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}

QString HelpBrowser::withPlatformKeys(QString html)
{
    const std::pair<const char*, Qt::Key> placeholders[] = {
        {"{Ctrl}", Qt::Key_Control}, {"{Alt}", Qt::Key_Alt},           {"{Shift}", Qt::Key_Shift},
        {"{Menu}", Qt::Key_Menu},    {"{Backspace}", Qt::Key_Backspace}, {"{Delete}", Qt::Key_Delete},
    };
    // The names are escaped because they are inserted into markup.
    for (const auto& [placeholder, key] : placeholders)
        html.replace(QLatin1String(placeholder), platformKeyName(key).toHtmlEscaped());
    return html;
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    QVariant resource = QTextBrowser::loadResource(type, name);
    // Other resource types, such as images, and failed loads are handed on unchanged.
    if (type != QTextDocument::HtmlResource || !resource.isValid())
        return resource;
    // Raw bytes are decoded as UTF-8 before the text replacement.
    const QString html = resource.typeId() == QMetaType::QByteArray ? QString::fromUtf8(resource.toByteArray())
                                                                      : resource.toString();
    return withPlatformKeys(html);
}
