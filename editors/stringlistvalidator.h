#pragma once

#include <QStringList>
#include <QValidator>

/// Carries the entries a text field offers. It accepts every input: the entries are suggestions,
/// so a function or flow may carry any name.
class StringListValidator : public QValidator
{
    Q_OBJECT

public:
    explicit StringListValidator(QObject* parent = nullptr);

    QStringList getValidEntries() const { return m_validEntries; }
    void addValidEntry(const QString& entry) { m_validEntries.append(entry); }
    /// Appends, in order; what was there stays.
    void addValidEntries(const QStringList& entries) { m_validEntries.append(entries); }
    void clear() { m_validEntries.clear(); }

    /// Acceptable for any text; neither the text nor the cursor position is touched.
    State validate(QString& input, int& position) const override;

private:
    QStringList m_validEntries;
};
