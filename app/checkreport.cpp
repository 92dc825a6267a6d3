/*
 * Turns one model's findings into text lines, a one-line summary or a JSON object. The report
 * keeps the model's name and the findings, and works out each form from them when asked, so the
 * forms agree with each other. count() supplies the numbers for both the summary and the JSON, and
 * the exit status of a check rests on it through hasErrors().
 */
#include "app/checkreport.h"

#include <QJsonArray>

#include <algorithm>

using libQuend::CheckSeverity;

// Each finding must have a rule: the methods below read its severity and id from there.
CheckReport::CheckReport(QString model, std::vector<libQuend::CheckFinding> findings)
    : m_model(std::move(model))
    , m_findings(std::move(findings))
{
}

QStringList CheckReport::lines() const
{
    QStringList lines;
    for (const libQuend::CheckFinding& finding : m_findings) {
        // The four strings go in with a single arg() call, so a "%1" inside a message stays text
        // and is not filled in.
        QString line = QStringLiteral("%1: %2: %3: %4")
                           .arg(m_model, QLatin1String(libQuend::severityName(finding.rule->severity)),
                                QLatin1String(finding.rule->id), QString::fromStdString(finding.message));
        const std::string element = finding.elementLabel();
        if (!element.empty())
            line += QStringLiteral(" [") + QString::fromStdString(element) + QLatin1Char(']');
        lines.append(line);
    }
    return lines;
}

QString CheckReport::summary() const
{
    return QStringLiteral("%1: %2, %3, %4")
        .arg(m_model, counted(count(CheckSeverity::Error), CheckSeverity::Error),
             counted(count(CheckSeverity::Warning), CheckSeverity::Warning),
             counted(count(CheckSeverity::Info), CheckSeverity::Info));
}

QJsonObject CheckReport::toJson() const
{
    QJsonArray findings;
    for (const libQuend::CheckFinding& finding : m_findings) {
        QJsonObject entry{
            {QStringLiteral("severity"), QLatin1String(libQuend::severityName(finding.rule->severity))},
            {QStringLiteral("rule"), QLatin1String(finding.rule->id)},
            {QStringLiteral("message"), QString::fromStdString(finding.message)},
        };
        // A finding about the model as a whole gets no "element" entry. Of the others, whatever is
        // not a function is written as a flow.
        if (finding.element != libQuend::CheckElement::Model) {
            entry.insert(QStringLiteral("element"),
                         QJsonObject{{QStringLiteral("type"), finding.element == libQuend::CheckElement::Function
                                                                  ? QStringLiteral("function")
                                                                  : QStringLiteral("flow")},
                                     {QStringLiteral("number"), finding.elementNumber},
                                     {QStringLiteral("name"), QString::fromStdString(finding.elementName)}});
        }
        findings.append(entry);
    }
    return QJsonObject{
        {QStringLiteral("model"), m_model},
        {QStringLiteral("findings"), findings},
        {QStringLiteral("errors"), count(CheckSeverity::Error)},
        {QStringLiteral("warnings"), count(CheckSeverity::Warning)},
        {QStringLiteral("infos"), count(CheckSeverity::Info)},
    };
}

int CheckReport::count(CheckSeverity severity) const
{
    return int(std::count_if(m_findings.begin(), m_findings.end(),
                             [&](const libQuend::CheckFinding& finding) { return finding.rule->severity == severity; }));
}

QString CheckReport::counted(int count, CheckSeverity severity)
{
    const QString word = QLatin1String(libQuend::severityName(severity));
    // The number fills %1 first, then the two strings fill what is left: 2 and "warning" give "2
    // %2%3", then "2 warnings". Zero takes the plural too.
    return QStringLiteral("%1 %2%3").arg(count).arg(word, count == 1 ? QString() : QStringLiteral("s"));
}
