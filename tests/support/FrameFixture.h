/*
 * Builds the frame window under test from hooks that send message boxes to the scripted Messages
 * service, find no external program and make fake document windows on request. Make() creates the
 * frame. AddDoc() places a document into it directly, while documents the frame creates itself are
 * kept in Created. Each created document answers a file open with NextOpenResult as it stood when
 * that document was made.
 */
#pragma once
// A frame window with scripted message boxes, no calculator and fake
// documents.
#include "app/frame/MainUnit.h"
#include "tests/support/FakeFrameDocument.h"
#include "tests/support/FakeMessageService.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class FrameFixture : public ::testing::Test {
protected:
    TFakeMessageService Messages;
    // Declared after Messages, so it is destroyed first, while the service its hooks point to
    // still exists.
    std::unique_ptr<TMainForm> Frame;
    // QPointer entries become null once a created document is destroyed, so tests can tell which
    // documents are still alive.
    QList<QPointer<TFakeFrameDocument>> Created;
    // What a new document window answers when it is asked to open a file.
    TOpenResult NextOpenResult = TOpenResult::Read;

    TFrameHooks BaseHooks()
    {
        TFrameHooks hooks;
        hooks.Messages = &Messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.CreateDocument = [this](TMainForm&) -> IFrameDocument* {
            auto* d = new TFakeFrameDocument;
            // The value is read at creation, so changing NextOpenResult later leaves documents
            // already made unchanged.
            d->OpenResult = NextOpenResult;
            Created << d;
            return d;
        };
        return hooks;
    }

    void Make(TFrameHooks hooks) { Frame = std::make_unique<TMainForm>(std::move(hooks)); }
    void Make() { Make(BaseHooks()); }

    TFakeFrameDocument* AddDoc()
    {
        auto* d = new TFakeFrameDocument;
        Frame->AddDocument(d);
        // Action states are recomputed with the new document present, so EnabledActions sees it at
        // once.
        Frame->UpdateActions();
        return d;
    }

    void ShowActive()
    {
        Frame->show();
        QApplication::setActiveWindow(Frame.get());
        // A failed ASSERT_TRUE returns only from this helper; the calling test goes on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame.get()));
    }

    QAction* A(const char* name) const
    {
        QAction* a = Frame->Action(QString::fromLatin1(name));
        // A missing action is a non-fatal failure that names it, and nullptr is returned.
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    QStringList EnabledActions() const
    {
        QStringList names;
        for (QAction* a : Frame->Actions())
            if (a->isEnabled())
                names << a->objectName();
        // Sorted, so tests can compare names whatever order Frame->Actions() yields them in.
        names.sort();
        return names;
    }
};
