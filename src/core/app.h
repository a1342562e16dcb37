#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class Preferences;
class WindowMainBase;

/// What a crash report needs of a failure.
struct FailureReport {
    QString typeName;
    QString message;
    QStringList stack;

    static FailureReport from(const std::exception_ptr& error);
};

/// The single application object: the palette, the caption font, the preferences, the main window,
/// the small helpers everyone calls, and the crash report for failures nothing else handled.
class App final : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    static App& get();
    static bool exists();

    QColor brandColor = QColor(0xFF, 0xCC, 0x00);
    QColor dayModeColor = Qt::black;
    QColor dayModeControlBackground = Qt::black;
    QColor dayModeTextColor = Qt::black;

    /// Always "helvetica neue": an assignment is undone by the next read.
    QString FontStyle();
    void setFontStyle(const QString& name) { m_fontStyle = name; }

    std::unique_ptr<Preferences> prefs;
    bool skipUpdateCheck = false;
    WindowMainBase* wm = nullptr;

    static constexpr int majorVersion = 1;
    static constexpr int minorVersion = 1;
    static constexpr int bugVersion = 3;
    /// "1.13": the major number, ".", then the minor and bug-fix numbers run together.
    static QString shortVersion();
    static QString longVersion();
    static QString buildDate();

    /// Start-up work after construction: palette, preferences (built-in templates only into a
    /// newly created file), quit when the last window closes.
    void Open();
    /// Reports a failure that no handler caught and quits; always handled.
    bool UnhandledException(const std::exception_ptr& error);

    // Helpers called through the application object.
    void AlertDravkoProject();
    static std::optional<QDateTime> convertStrToDate(const QString& text);
    void CrashLog(const FailureReport& failure);
    /// The crash report text, line by line.
    static QString crashReportText(const FailureReport& failure, const QDateTime& now);
    static QString get6digitHexColor(const QColor& colour);
    /// The file's bytes in Base64 with 76-character lines; "" for no file.
    static QString imageToBase64(const QString& filePath);
    void MsgBoxVelbo(const QString& message, bool yesNo, bool alertPicture);

    /// The operating-system text of the crash report for the system the program runs on.
    static QString operatingSystemText();
    /// The text for a macOS release.
    static QString operatingSystemText(int major, int minor, int bugfix);
    /// The text on Linux: "Linux", the kernel release and, when osRelease (the text of an
    /// os-release file) names it, the distribution, e.g. "Linux 6.1.0-18-amd64, Debian GNU/Linux 12".
    static QString linuxSystemText(const QString& kernelRelease, const QByteArray& osRelease);

    /// Shows the application's message box and returns its result; the controls library installs
    /// it at start-up, tests replace it.
    std::function<bool(const QString& message, bool yesNo, bool alertPicture)> messageBox;

    /// How the program ends after a crash report; tests replace it.
    std::function<void(int)> quitHandler;

private:
    QString m_fontStyle;
    bool m_reportingFailure = false;
};
