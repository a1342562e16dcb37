#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "emailtemplate.h"
#include "sametext.h"

class QWidget;

/// What a window or pane that composes a client e-mail from the saved templates keeps and does:
/// the template picker shows and sets these members, and the template editor reports back through
/// loadthestuff.
class EmailTemplateHost {
public:
    /// The saved template that no host sends, known by its name in any letter case, and what a host
    /// says instead of sending it.
    static constexpr const char* refusedTemplateName = "What you *want* to say (sometimes) but can't";
    static constexpr const char* refusedTemplateMessage =
        "We know, it's been a tough day but we can't let you actually send this one ;-)";

    /// The saved template names in the store's order, as the host last read them.
    QStringList etNames;
    /// The template that fills the host's fields; none until one is chosen.
    std::optional<EmailTemplate> currentEmailTemplate;

    /// Fills the host's fields from currentEmailTemplate; does nothing without one.
    virtual void loadEmailTemplate() = 0;
    /// Rereads etNames; a non-empty name makes that stored template current, an empty one lets the
    /// host choose its default; then refills the fields and repaints the picker.
    virtual void loadthestuff(const QString& name) = 0;
    /// The widget that the template editor is modal to and reports back to.
    virtual QWidget* templateHostWidget() = 0;

    /// True when the current template is the one never sent.
    bool currentTemplateRefused() const {
        return currentEmailTemplate &&
               sameText(currentEmailTemplate->name, QLatin1String(refusedTemplateName));
    }

protected:
    ~EmailTemplateHost() = default;
};
