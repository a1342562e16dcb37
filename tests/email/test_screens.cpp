// The e-mail window and the template editor as they come up, saved under the build folder for
// people to look at, with the colours their layouts fix checked where they show.
#include <QDir>
#include <QImage>
#include <QListWidget>

#include "emailfixture.h"

namespace {
using EmailScreens = EmailTest;

// Grabs the widget as it is drawn now, creates the screens folder under the build folder if it is
// missing, and writes the picture there as name.png. It returns the same image so the caller can
// check its pixels.
QImage saved(QWidget* widget, const QString& name) {
    const QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    picture.save(QDir(QStringLiteral(VELBO_SCREENS_DIR)).filePath(name + QStringLiteral(".png")));
    return picture;
}

// Takes a point in widget coordinates and scales it by the image's device pixel ratio, so on a 2x
// screen (5, 5) reads image pixel (10, 10). The mask drops the alpha byte so the result compares
// with plain 0xRRGGBB values.
QRgb at(const QImage& picture, int x, int y) {
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixel(int(x * ratio), int(y * ratio)) & 0xFFFFFF;
}

TEST_F(EmailScreens, EmailClientAndTemplateEditor) {
    addClientAlbum("Zoë & <Lou>", "zoe@client.test", "pässwörd");
    WindowEmailClient* w = openEmailWindow();
    EXPECT_EQ(w->size(), QSize(600, 517));
    const QImage mail = saved(w, QStringLiteral("windowemailclient"));
    EXPECT_EQ(at(mail, 5, 5), 0xEAEAEAu) << "window background";
    EXPECT_EQ(at(mail, 168, 85), 0xF2F2F2u) << "the To field's panel";
    EXPECT_EQ(at(mail, 93, 245), 0xF2F2F2u) << "the body";

    // The picker answers with its last item, which is the one the mouse-down below acts on before
    // openEditor hands back the editor.
    menuChoice = [](const QStringList& items) { return int(items.size() - 1); };
    w->CanvasETs_MouseDown(0, 0);
    WindowEmailTemplates* editor = WindowEmailTemplates::openEditor();
    ASSERT_NE(editor, nullptr);
    // Row 1 is selected before the grab so that one row shows the selected band and another row
    // does not.
    editor->Listbox1->setCurrentRow(1);
    EXPECT_EQ(editor->size(), QSize(900, 550));
    const QImage templates = saved(editor, QStringLiteral("windowemailtemplates"));
    EXPECT_EQ(at(templates, 5, 5), 0xEAEAEAu);
    EXPECT_EQ(at(templates, 92, 84 + 45), 0xFFCC00u) << "the selected row's band";
    EXPECT_EQ(at(templates, 92, 84 + 15), 0xF2F2F2u) << "another row";
}
} // namespace
