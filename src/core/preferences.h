#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

class EmailTemplate;

/// The persistent settings: text key/value pairs in memory, mirrored in "preferences.txt" in the
/// program's preferences folder. Reads and writes act on memory; only save() writes the file.
class Preferences final {
public:
    /// An empty file path reads the program's own preferences file, creating it when missing.
    explicit Preferences(const QString& file = QString());

    QString fileToRestoreFrom;
    QString preferencesFile;
    /// True when the preferences file did not exist and has just been created.
    bool prefrencesisblank = false;

    static QString decode(const QString& text) { return text.trimmed(); }
    static QString encode(const QString& text) { return text.trimmed(); }

    QString getValue(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void DeleteValue(const QString& key);
    QString getAllValues() const;
    /// Rewrites the whole file from memory; the old file stays whole if the write fails.
    void save(const QString& copyTo = QString());

    void restart(const QString& message);
    void restoreDefaults();
    void restoreFromFile();

    // Client e-mail templates, four entries each.
    EmailTemplate getEmailTemplate(const QString& name) const;
    QStringList getSavedEmailTemplateNames() const;
    /// Stores the template under its name as storedEmailTemplateName gives it.
    void setValueEmailTemplate(const EmailTemplate* emailTemplate);
    /// The name a template is stored under: without the file's markers or surrounding blanks. Two
    /// templates whose names give the same text share one entry.
    static QString storedEmailTemplateName(const QString& name);
    void DeleteEmailTemplate(const QString& name);
    void DeleteAllEmailTemplates();
    /// Fills the photographer's name into every saved template, and saves when that changed one.
    void replaceAllPhotographerNameTags(const QString& photographerName);
    void populateDeliveredSettings();

    /// False when the file could not be read at construction: the store then ignores every change.
    bool isUsable() const { return m_dict.has_value(); }

    /// How many times a failing file operation is tried before the store gives up.
    static constexpr int maxFileAttempts = 3;

private:
    using Entries = std::vector<std::pair<QString, QString>>;

    /// A marker inside a key or value would split the entry when the file is read back.
    static QString withoutMarkers(const QString& text);
    bool initializePreferenceFile(bool reportFailure);
    bool ensurePreferenceFile();
    bool writeFile(QString* failure, int* lastErrorCode, int* errorNumber) const;
    const QString* find(const QString& key) const;

    std::optional<Entries> m_dict;
    QStringList m_preferenceItemNamesList;
    QStringList m_toBeRemoved;
};
