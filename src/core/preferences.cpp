/*
 * Keeps the user's settings as key and value pairs in memory. They are read from and written to a
 * text file in which each entry is an item marker, the key, a value marker and the value. Loading
 * and saving first make sure the folder and file exist, retrying with growing pauses and reporting
 * only the last failure. setValue encodes values and getValue decodes them. Markers are stripped
 * from keys and values so they cannot split an entry. Restoring defaults or settings from a chosen
 * file ends by restarting the program.
 */
#include "preferences.h"

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "app.h"
#include "events.h"
#include "failure.h"
#include "files.h"
#include "system.h"

namespace {
const QString itemMarker = QStringLiteral("<PreferenceItem>");
const QString valueMarker = QStringLiteral("<PreferenceValue>");
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString restoredMessage() {
    return QStringLiteral("Hallelujah, your settings have been restored.  ") + QLatin1Char('\n') +
           QStringLiteral("Pellaro will now restart to load new values");
}
} // namespace

QString Preferences::withoutMarkers(const QString& text) {
    // Taking a marker out can join the text around it into a new one, so each is dropped as soon
    // as it stands complete at the end of what is kept. The two markers cannot overlap, so this
    // leaves what removing them until none remains would, in one pass.
    QString kept;
    // Example: "<Prefe<PreferenceItem>renceItem>" first loses the inner marker, leaving "<Prefe".
    // The final '>' then completes "<PreferenceItem>" again, and that is dropped too, leaving "".
    kept.reserve(text.size());
    for (const QChar c : text) {
        kept.append(c);
        if (c != QLatin1Char('>'))
            continue;
        if (kept.endsWith(itemMarker))
            kept.chop(itemMarker.size());
        else if (kept.endsWith(valueMarker))
            kept.chop(valueMarker.size());
    }
    return kept;
}

Preferences::Preferences(const QString& file) {
    m_preferenceItemNamesList.clear();
    if (!ensurePreferenceFile())
        return; // no dict: the store stays inert for this run
    QFile input(file.isEmpty() ? preferencesFile : file);
    if (!input.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(input.readAll());
    // The dict exists only from here on, so a failed open also leaves the store inert. The text
    // before the first item marker has no value marker and is skipped by the size check.
    m_dict.emplace();
    for (const QString& piece : text.split(itemMarker)) {
        const QStringList parts = piece.split(valueMarker);
        if (parts.size() < 2)
            continue;
        // A key that appears twice keeps its last value in the dict, but it is listed twice in the
        // names list.
        m_preferenceItemNamesList.append(parts[0]);
        Entries& entries = *m_dict;
        auto it =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == parts[0]; });
        if (it != entries.end())
            it->second = parts[1];
        else
            entries.emplace_back(parts[0], parts[1]);
    }
    // Only a file given by name is judged blank here; the default file's blank flag comes from
    // initializePreferenceFile.
    if (!file.isEmpty() && (m_dict->empty() || m_preferenceItemNamesList.isEmpty()))
        prefrencesisblank = true;
}

bool Preferences::initializePreferenceFile(bool reportFailure) {
    const QString folder = preferencesFolder();
    if (folder.isEmpty()) {
        plainAlert(QStringLiteral("The user preferences directory is not found on this computer!"));
        // The throw stops the caller's retry loop as well.
        throw NilObjectError("The user preferences directory is not found on this computer!");
    }
    // preferencesFile is set only when the folder exists afterwards; if it does not, it keeps its
    // earlier value, possibly empty.
    makePrivateFolder(folder);
    if (QFileInfo(folder).isDir())
        preferencesFile = QDir(folder).filePath(QStringLiteral("preferences.txt"));
    if (!preferencesFile.isEmpty() && QFileInfo::exists(preferencesFile))
        return true;

    prefrencesisblank = true;
    QFile created(preferencesFile);
    // NewOnly fails if another process has created the file in the meantime. The file is made
    // readable and writable by its owner only.
    if (!preferencesFile.isEmpty() && created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        created.setPermissions(ownerOnlyFile);
        created.close();
        if (created.error() == QFileDevice::NoError)
            return true;
    }
    const int errorNumber = errno;
    // Only the last attempt alerts the user, and only when the file reports an error code.
    if (reportFailure && created.error() > 0) {
        plainAlert(QStringLiteral("IO Exception - creating Preferences - LastErrorCode :") +
                   QString::number(int(created.error())) + created.errorString() +
                   QStringLiteral(". Error Code: ") + QString::number(errorNumber));
    }
    return false;
}

bool Preferences::ensurePreferenceFile() {
    for (int attempt = 1; attempt <= maxFileAttempts; ++attempt) {
        if (initializePreferenceFile(attempt == maxFileAttempts))
            return true;
        // Each retry waits longer than the one before: 20, then 40, and so on, times the attempt
        // number.
        letEventsRun(attempt * 20);
    }
    return false;
}

const QString* Preferences::find(const QString& key) const {
    if (!m_dict)
        return nullptr;
    for (const auto& [k, v] : *m_dict) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

QString Preferences::getValue(const QString& key) const {
    const QString* value = find(key);
    // Values are stored encoded; the decoded text is trimmed, so leading and trailing blanks never
    // come back.
    return value ? decode(*value).trimmed() : QString();
}

void Preferences::setValue(const QString& rawKey, const QString& value) {
    if (!m_dict)
        return;
    const QString key = withoutMarkers(rawKey);
    if (!m_preferenceItemNamesList.contains(key))
        m_preferenceItemNamesList.append(key);
    // Markers are stripped before encoding, so neither a key nor a value can start a new entry in
    // the file.
    const QString stored = encode(withoutMarkers(value));
    for (auto& entry : *m_dict) {
        if (entry.first == key) {
            entry.second = stored;
            return;
        }
    }
    m_dict->emplace_back(key, stored);
}

void Preferences::DeleteValue(const QString& key) {
    if (!m_dict)
        return;
    // Removes every entry with this key, but only its first appearance in the names list.
    std::erase_if(*m_dict, [&](const auto& entry) { return entry.first == key; });
    m_preferenceItemNamesList.removeOne(key);
}

QString Preferences::getAllValues() const {
    if (!m_dict)
        return QString();
    QString listing;
    for (const auto& [key, value] : *m_dict)
        listing += key + QStringLiteral(" = ") + value.trimmed() + QLatin1Char('\n');
    return listing;
}

bool Preferences::writeFile(QString* failure, int* lastErrorCode, int* errorNumber) const {
    QSaveFile file(preferencesFile);
    // Unbuffered, so that a short write (a full disk) shows in write()'s count: a buffered flush
    // at commit would let a cut-off file replace the old one.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        file.setPermissions(ownerOnlyFile);
        QByteArray content;
        for (const auto& [key, value] : *m_dict)
            content += (itemMarker + key + valueMarker + value.trimmed() + QLatin1Char('\n')).toUtf8();
        // QSaveFile replaces the old file only on commit; cancelWriting keeps the old file on any
        // failure.
        if (file.write(content) == content.size() && file.commit())
            return true;
        file.cancelWriting();
    }
    *errorNumber = errno;
    *lastErrorCode = int(file.error());
    *failure = file.errorString();
    return false;
}

void Preferences::save(const QString& copyTo) {
    if (!m_dict)
        return;
    if (!ensurePreferenceFile())
        return;
    QString failure;
    int lastErrorCode = 0;
    int errorNumber = 0;
    bool written = false;
    for (int attempt = 1; attempt <= maxFileAttempts && !written; ++attempt) {
        written = writeFile(&failure, &lastErrorCode, &errorNumber);
        if (!written && attempt < maxFileAttempts)
            letEventsRun(attempt * 20);
    }
    // The copy goes only to a path that is not a folder, and any file already there is deleted
    // first. A failed copy counts as a failed save.
    if (written && !copyTo.isEmpty() && !QFileInfo(copyTo).isDir()) {
        if (QFileInfo::exists(copyTo))
            QFile::remove(copyTo);
        QFile source(preferencesFile);
        if (!source.copy(copyTo)) {
            written = false;
            lastErrorCode = int(source.error());
            failure = source.errorString();
            errorNumber = errno;
        }
    }
    if (written)
        return;
    // Code 104 gets its own message and a support page; other errors get the generic alert with
    // both codes.
    if (lastErrorCode == 104) {
        plainAlert(
            QStringLiteral("Pellaro is unable to save your preferences, here is a support article to help "
                           "you get back up and running."));
        openUrl(QStringLiteral("https://www.velbo.com/support/104-error-on-mac-trend-micro-for-pellaro/"));
    } else if (lastErrorCode > 0) {
        plainAlert(QStringLiteral("IO Exception - Writing Preferences - LastErrorCode :") +
                   QString::number(lastErrorCode) + failure + QStringLiteral(". Error Code: ") +
                   QString::number(errorNumber));
    }
}

void Preferences::restart(const QString& message) {
    if (!message.isEmpty())
        plainAlert(message);
    // The new process starts before this one quits, and the short pause lets pending events run
    // first.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    letEventsRun(100);
    App::get().quitHandler(0);
}

void Preferences::restoreDefaults() {
    if (m_dict)
        m_dict->clear();
    if (QFileInfo::exists(preferencesFile))
        QFile::remove(preferencesFile);
    // The program restarts only if populating the delivered settings recreated the file.
    populateDeliveredSettings();
    if (QFileInfo::exists(preferencesFile))
        restart(restoredMessage());
}

void Preferences::restoreFromFile() {
    if (fileToRestoreFrom.isEmpty())
        return;
    App& app = App::get();
    // This store may be the one being replaced: keep it alive until we are done here.
    std::unique_ptr<Preferences> previous = std::move(app.prefs);
    app.prefs = std::make_unique<Preferences>(fileToRestoreFrom);
    if (app.prefs->prefrencesisblank) {
        plainAlert(QStringLiteral("That file does not have valid settings. Please select a different file"));
        // A fresh store on the default file may be flagged blank when that file is new. Clearing
        // the flag keeps it usable.
        app.prefs = std::make_unique<Preferences>();
        app.prefs->prefrencesisblank = false;
        return;
    }
    app.prefs->save();
    app.prefs->restart(restoredMessage());
}
