#pragma once

#include <libQuend/checkfinding.h>

#include <QJsonObject>
#include <QString>

#include <vector>

// The model checker's findings for one model file, as the command line prints them.
class CheckReport
{
public:
    CheckReport(QString model, std::vector<libQuend::CheckFinding> findings);

    // One line per finding, "MODEL: severity: rule-id: message [element]", in the checker's order.
    QStringList lines() const;
    // "MODEL: 1 error, 2 warnings, 1 info".
    QString summary() const;
    // The same as an object: the model, each finding and the counts.
    QJsonObject toJson() const;

    bool hasErrors() const { return count(libQuend::CheckSeverity::Error) > 0; }
    int count(libQuend::CheckSeverity severity) const;

    // "3 errors", "1 warning", "0 infos".
    static QString counted(int count, libQuend::CheckSeverity severity);

private:
    QString m_model;
    std::vector<libQuend::CheckFinding> m_findings;
};
