/*
 * Paints the host's current template name as a pop-up button and, on a left click, lists the
 * host's saved names with the manage command and acts on the choice. A chosen name is read from
 * the preferences into the host's currentEmailTemplate, after which the host refills its fields
 * and the picker repaints. The command, or a click while etNames is empty, opens the template
 * editor for the host. A responder shared by every picker, once set, takes the place of the pop-up
 * menu.
 */
#include "emailtemplatepicker.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app.h"
#include "drawqzpopup.h"
#include "emailtemplatehost.h"
#include "preferences.h"
#include "sametext.h"
#include "windowemailtemplates.h"

namespace {
EmailTemplatePicker::MenuResponder& menuResponder() {
    // Function-local static shared by all pickers; empty until setMenuResponder sets it.
    static EmailTemplatePicker::MenuResponder responder;
    return responder;
}

constexpr const char* separatorItem = "-";
} // namespace

EmailTemplatePicker::EmailTemplatePicker(EmailTemplateHost& host, QWidget* parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("CanvasETs"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void EmailTemplatePicker::setMenuResponder(MenuResponder responder) {
    menuResponder() = std::move(responder);
}

QString EmailTemplatePicker::caption() const {
    return m_host.currentEmailTemplate ? m_host.currentEmailTemplate->name : QLatin1String(manageItem);
}

void EmailTemplatePicker::CanvasETs_Paint(QPainter& g) {
    drawQzPopup(caption(), g);
}

bool EmailTemplatePicker::CanvasETs_MouseDown(int, int) {
    if (m_host.etNames.isEmpty()) {
        openEditor();
        return false;
    }
    // The list is copied: choosing a template can make the host read the names again.
    const QStringList names = m_host.etNames;
    QStringList items = names;
    items << QLatin1String(separatorItem) << QLatin1String(manageItem);
    const int chosen = popUpMenu(items);
    // For names ["A","B"] the items are A, B, "-", command: 0 and 1 are names, 2 is the separator
    // and does nothing, 3 is the command; -1 or an index out of range also does nothing.
    if (chosen < 0 || chosen >= items.size() || chosen == names.size())
        return false;
    // A saved name that sameText matches to the command text opens the editor too, rather than
    // being chosen.
    if (chosen == items.size() - 1 || sameText(items[chosen], QLatin1String(manageItem))) {
        openEditor();
        return false;
    }
    // The item's own name, not every name equal to it: the store keeps names apart by case.
    m_host.currentEmailTemplate = App::get().prefs->getEmailTemplate(names[chosen]);
    m_host.loadEmailTemplate();
    update();
    return false;
}

int EmailTemplatePicker::popUpMenu(const QStringList& items) {
    if (menuResponder())
        return menuResponder()(items);
    QMenu menu(this);
    QList<QAction*> actions;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The separator is also added to actions, so an action's index in actions equals its
        // item's index.
        if (i == items.size() - 2) {
            actions << menu.addSeparator();
            continue;
        }
        // A name is plain text: an "&" in it is a character, not a shortcut marker.
        QString text = items[i];
        actions << menu.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    // The menu opens at the widget's bottom-left corner and exec blocks until a choice or
    // dismissal.
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    // Dismissal gives a null action, hence -1.
    return chosen ? int(actions.indexOf(chosen)) : -1;
}

void EmailTemplatePicker::openEditor() {
    WindowEmailTemplates::openFor(m_host);
}

void EmailTemplatePicker::paintEvent(QPaintEvent*) {
    QPainter g(this);
    CanvasETs_Paint(g);
}

void EmailTemplatePicker::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget's handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The click's return value is not needed here.
    CanvasETs_MouseDown(qRound(event->position().x()), qRound(event->position().y()));
}
