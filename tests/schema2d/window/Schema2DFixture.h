#pragma once
// A real frame with the document hooks and the schema library connected as
// the program connects them, for the schema window's tests: sample mines
// written and opened, F7, the zoom box typed into, the window closed.
#include "schema2d/window/Shema2DForm.h"

#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/ports/Libraries.h"
#include "model/mine/Layers.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "program/DocumentHooks.h"
#include "schema2d/Schema2DLibrary.h"
#include "schema2d/commands/SchemaActions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class TSchema2DFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config = &config;
        KeptShemaState() = {};
        TSettingsStore store;
        store.DeleteKey(SchemaBoundsKey());
        store.Flush();
        TDocumentHookServices services;
        services.Child.Messages = &messages;
        services.Child.Libraries.Schema = &schema;
        TFrameHooks hooks;
        hooks.Messages = &messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries.Schema = &schema;
        InstallDocumentHooks(hooks, std::move(services));
        frame = std::make_unique<TMainForm>(std::move(hooks));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        delete Shema2DForm;
        frame.reset();
        Config = nullptr;
    }

    // A sample mine written and opened; it becomes the active document.
    TChildForm* Open(const QString& name, int workings = 40, bool seams = true)
    {
        const QString path = dir.filePath(name);
        TDocumentState doc;
        FillSampleMine(doc, workings, QStringLiteral("Шахта ") + name, true);
        if (!seams)
            delete doc.Mine().Layers()[0];
        EXPECT_TRUE(WriteModelFile(doc, path, 17));
        frame->OpenFiles({path});
        QApplication::processEvents();
        return dynamic_cast<TChildForm*>(frame->GetActiveChild());
    }

    void F7()
    {
        frame->UpdateActions();
        QAction* action = frame->Action(TFrameAction::TechnoChema);
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
        QApplication::processEvents();
    }

    TShema2DForm& Form()
    {
        EXPECT_TRUE(Shema2DForm);
        return *Shema2DForm;
    }

    void Type(const QString& text)
    {
        QComboBox* box = Form().ScaleComboBox();
        box->lineEdit()->setText(text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    TSchemaActions& Actions() { return Form().Actions(); }
    QAction* Act(TSchemaAction id) { return Actions().Action(id); }
    // Triggered after the rules ran, as the user finds the action.
    void Fire(TSchemaAction id)
    {
        Actions().UpdateActions();
        Act(id)->trigger();
        Actions().UpdateActions();
    }
    // A left click on the paint box.
    void Click(const QPoint& p)
    {
        QWidget* box = Form().ShemaBox();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, box->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(box, &e);
        }
    }

    // The paint box less the visible scroll bars.
    TRect VisibleArea() const
    {
        const QWidget* box = Shema2DForm->ShemaBox();
        const TSchemaView& v = Shema2DForm->View();
        return {0, 0, box->width() - (v.VBar().Visible ? v.VBarWidth : 0),
                box->height() - (v.HBar().Visible ? v.HBarHeight : 0)};
    }
    // The visible part at 100 % on an A4 sheet of a 100-dpi printer, laid
    // out as the print dialog lays it.
    TSchemaPrintLayout VisiblePartLayout(TPasport& passport) const
    {
        TSchemaPrintLayout layout;
        layout.Passport = &passport;
        TPrinterMetrics m;
        m.LogPixelsX = m.LogPixelsY = 100;
        m.PhysicalWidth = 827;
        m.PhysicalHeight = 1169;
        EXPECT_TRUE(layout.ReadPrinterMetrics(m));
        const TSchemaView& v = Shema2DForm->View();
        const TRect visible = VisibleArea();
        layout.Visible = TSchemaExtents::Sized(double(visible.Right), double(visible.Bottom));
        layout.Whole = TSchemaExtents::Sized(v.ShemaWidth(), v.ShemaHeight(), v.LabelOverhangX(),
                                             v.LabelOverhangY());
        layout.SetAreaMode(amVisible);
        layout.SetPrintScale(1);
        layout.RecomputeLayout(true);
        return layout;
    }

    // The display settings changed the way the window's commands and
    // dialogs change them, through its setter (the program's follow); before
    // the window exists, the program's, which it takes when made.
    template<class TEdit> void EditSettings(TEdit&& edit)
    {
        if (Shema2DForm)
            Shema2DForm->EditParams(edit);
        else
            edit(params.Params);
    }

    void CloseForm()
    {
        Form().close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Shema2DForm, nullptr);
    }

    QTemporaryDir dir;
    TConfig config{TConfigEnvironment{}};
    TScopedParams2D params;
    TFakeMessageService messages;
    // What the window reaches of the other libraries; none unless a test
    // connects one.
    TLibraries libraries;
    TSchema2DLibrary schema{TSchema2DServices{&messages, &libraries}};
    std::unique_ptr<TMainForm> frame;
};
