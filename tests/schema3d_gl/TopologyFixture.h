/*
 * Builds, for each 3D topology test, a shown 900×700 main frame whose new documents are TChildForm
 * windows wired to one TScene3DLibrary and a fake message service, and skips the test when the
 * display gives no OpenGL. SetUp installs the global Config and an exception reporter that
 * collects texts in errors, and clears the kept topology state and the last window. TearDown frees
 * the library's windows before the frame goes, then undoes the globals and the locale. NewDocument
 * fills a document through a callback and leaves it unmodified, and Open shows its topology window
 * drawn once.
 */
#pragma once
// A frame with real document windows connected to the 3D library, on a real
// display: the documents' mines generated, the grids filled.
#include "tests/support/FakeMessageService.h"

#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/mine/Mine.h"
#include "model/settings/Config.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DLibrary.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"
#include "tools/minegen/GeneratedMines.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TopologyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        try {
            TOpenGLCtrl::CheckPlatform();
        } catch (const EOpenGLError&) {
            // GTEST_SKIP returns from SetUp, so the test body is skipped. TearDown then meets a
            // null frame.
            GTEST_SKIP() << "no OpenGL on this display";
        }
        // The Russian locale is set as default so that numbers are formatted the same way on every
        // machine; TearDown resets it to C.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Config = &config;
        SetExceptionReporter([this](const QString& text) { errors << text; });
        // The kept topology state and the last-window pointer carry over between windows, so each
        // test clears them first.
        ResetTopologyKept();
        SetLastTopologyWindow(nullptr);
        TChildServices child;
        child.Messages = &messages;
        child.Libraries.Scene3D = &library;
        TFrameHooks hooks;
        hooks.Messages = &messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries.Scene3D = &library;
        hooks.CreateDocument = [child](TMainForm& frame) -> IFrameDocument* {
            return new TChildForm(&frame, child);
        };
        frame = std::make_unique<TMainForm>(std::move(hooks));
        frame->resize(900, 700);
        frame->show();
    }
    void TearDown() override
    {
        // The library's windows are freed while the frame they belong to still exists.
        library.FreeWindows();
        frame.reset();
        SetExceptionReporter({});
        Config = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // A new document with the mine `fill` makes; the demo mine by default.
    TChildForm* NewDocument(const std::function<void(TDocumentState&)>& fill = GenerateDemoDocument)
    {
        auto* d = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
        EXPECT_TRUE(d);
        if (!d)
            return nullptr;
        // The callback fills the document's state; bounds are then recalculated and the views
        // refreshed as after loading a file.
        fill(d->State());
        d->Mine().RecalcBounds();
        d->RefreshAfterLoad();
        // The selection is cleared and both modified flags are reset, so every test starts from an
        // unchanged, unselected document.
        d->Mine().Selection().Clear();
        d->SetModified(false);
        d->Mine().SetModified(false, 0);
        return d;
    }

    // The document's window, shown and drawn once.
    TTopolChemaForm* Open(TChildForm* d)
    {
        TTopolChemaForm* w = ShowTopology(d);
        EXPECT_TRUE(w);
        if (!w)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        // Grabbing the framebuffer forces one paint, and the short wait lets the events it queued
        // be handled.
        w->GLCtrl().grabFramebuffer();
        QTest::qWait(20);
        return w;
    }

    TConfig config;
    TFakeMessageService messages;
    TScene3DLibrary library;
    std::unique_ptr<TMainForm> frame;
    QStringList errors;
};
