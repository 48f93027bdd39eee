// The control on a real context: the projection reaches the pixels, and
// picking through the selection mode finds the named objects.
#include "tests/schema3d_gl/GLTestSupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TPickScene {
    GLuint sphere = 0;
    void Draw()
    {
        if (!sphere) {
            sphere = glGenLists(1);
            GLUquadric* q = gluNewQuadric();
            glNewList(sphere, GL_COMPILE);
            // Fans only, as the node sphere: Mesa 22's selection path fails on
            // quad strips.
            gluSphere(q, 10, 8, 2);
            glEndList();
            gluDeleteQuadric(q);
        }
        glLoadName(1);
        glColor3f(1, 0, 0);
        glLineWidth(1);
        glBegin(GL_LINES);
        glVertex3d(-150, 50, 0);
        glVertex3d(150, 50, 0);
        glEnd();
        glLoadName(2);
        glColor3f(0, 1, 0);
        glPushMatrix();
        glTranslated(100, -50, 0);
        glCallList(sphere);
        glPopMatrix();
    }
};

TEST(GLView, PicksTheNamedLineAndSphereAndShowsTheLine)
{
    TGLHost host;
    if (!host.Open())
        GTEST_SKIP() << "no OpenGL on this display";
    TOpenGLCtrl& c = *host.ctrl;
    c.SetBox(Box3(-200, -100, -10, 200, 100, 10));
    TPickScene scene;
    c.OnGLPaint = [&] { scene.Draw(); };
    // Mesa fails on lists compiled while in selection mode: draw once first.
    host.Grab();
    std::vector<std::uint32_t> buffer(64);
    // Box centre at the client centre (200, 150): scene y up.
    struct {
        int x, y;
        int hits;
        std::uint32_t name;
    } cases[] = {{200, 100, 1, 1}, {300, 200, 1, 2}, {60, 250, 0, 0}, {200, 150, 0, 0}};
    for (const auto& k : cases) {
        const int hits = c.Pick(buffer.data(), int(buffer.size()), k.x, k.y);
        ASSERT_EQ(hits, k.hits) << k.x << "," << k.y;
        if (hits == 1) {
            EXPECT_EQ(buffer[0], 1u);
            EXPECT_EQ(buffer[3], k.name);
        }
    }
    const QImage image = host.Grab();
    EXPECT_TRUE(HasColourNear(image, 200, 100, qRgb(255, 0, 0)));
    EXPECT_TRUE(HasColourNear(image, 300, 200, qRgb(0, 255, 0)));
    EXPECT_TRUE(HasColourNear(image, 60, 250, qRgb(0, 0, 0)));
    // Zoom about the centre doubles the distance from it.
    c.View().SetZoom(2, false);
    EXPECT_TRUE(HasColourNear(host.Grab(), 200, 50, qRgb(255, 0, 0)));
    EXPECT_EQ(c.Pick(buffer.data(), int(buffer.size()), 200, 50), 1);
    // A buffer too small for the hits: counted as none.
    EXPECT_EQ(c.Pick(buffer.data(), 1, 200, 50), 0);
    EXPECT_GT(c.MaxViewportWidth(), 0);
    std::printf("GL %s, depth bits %d\n", qPrintable(c.GLVersion()), c.DepthBits());
}

TEST(GLView, RightDragRotatesTheView)
{
    TGLHost host;
    if (!host.Open())
        GTEST_SKIP() << "no OpenGL on this display";
    TOpenGLCtrl& c = *host.ctrl;
    QTest::mousePress(&c, Qt::RightButton, Qt::ControlModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 110), c.mapToGlobal(QPointF(130, 110)), Qt::NoButton,
                     Qt::RightButton, Qt::ControlModifier);
    QApplication::sendEvent(&c, &move);
    EXPECT_DOUBLE_EQ(c.View().RotY(), 30);
    EXPECT_DOUBLE_EQ(c.View().RotX(), 10);
    EXPECT_EQ(c.cursor().shape(), Qt::BitmapCursor);
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(c.View().RotY(), 0);
    EXPECT_EQ(c.View().DragMode(), TGLViewState::dmNone);
    QTest::mouseRelease(&c, Qt::RightButton, Qt::ControlModifier, QPoint(130, 110));
}

TEST(GLView, InitFailsClearlyOffTheDisplayPlatforms)
{
    const EOpenGLInitError e(0, QStringLiteral("платформа «offscreen»"));
    EXPECT_EQ(e.Message(),
              QStringLiteral("Ошибка инициализации OpenGL.\r\nКод 0.\r\nСообщение: платформа «offscreen»"));
}

} // namespace
