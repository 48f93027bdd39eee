// Each rule of the layout checker, planted alone in a small tree: the checker
// must fail on it, naming the file, the line and the rule; and a tree of
// everything the rules allow must pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TNV_QT_HEADERS
// With no Qt headers folder given, the path is empty, so the cases that need the installed headers
// are skipped.
#define TNV_QT_HEADERS ""
#endif

namespace fs = std::filesystem;

namespace {

// One file of a small tree: its path relative to the tree's root and its whole text.
struct TFile {
    const char* Path;
    const char* Text;
};

// One tree handed to the checker, with the single line it must report.
struct TCase {
    const char* Name;
    std::vector<TFile> Files;
    // The one fault the checker reports; empty for a tree that passes.
    const char* Fault;
    // The case tells a Widgets header by the installed Qt headers.
    bool NeedsQtHeaders = false;
};

// Status stays -1 when popen fails or the checker does not exit normally; Output holds standard
// output and standard error together.
struct TRun {
    int Status = -1;
    std::string Output;
};

// Runs the built include_rules on root through the shell. TNV_INCLUDE_RULES is a string literal,
// joined at compile time to the quote signs around it.
TRun RunChecker(const fs::path& root)
{
    TRun run;
    const std::string command = "'" TNV_INCLUDE_RULES "' '" + root.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads to the end before pclose waits for the child, so the child never blocks on a full
    // pipe.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.Output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, so a checker killed by a signal counts as -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// What a planted fault includes or names, present so that only the fault
// counts.
const TFile Base = {"model/base/Base.h", "#pragma once\n"};
// Node defines TUzel in model/mine, so a forward declaration of TUzel elsewhere in a tree resolves
// to that folder.
const TFile Node = {"model/mine/Node.h", "#pragma once\n#include \"model/base/Base.h\"\nclass TUzel {\n};\n"};
const TFile Box = {"app/common/Box.h", "#pragma once\n#include \"model/base/Base.h\"\n"};
const TFile Frame = {"app/frame/Frame.h", "#pragma once\n"};
// Port defines IDocumentWindow in app/ports, which a library may declare, because ports is one of
// the app folders a library may see.
const TFile Port = {"app/ports/Port.h", "#pragma once\nclass IDocumentWindow {\n};\n"};
// TChildForm is defined in app/document, the target of the declaration cases; its own include of
// app/ports is allowed, so it adds no fault.
const TFile ChildForm = {
    "app/document/ChildForm.h",
    "#pragma once\n#include \"app/ports/Port.h\"\n\nclass TChildForm : public QWidget {\n};\n"};
// This file sits at the top of schema2d/, in no folder, so the checker's folder of it is empty.
const TFile SchemaTop = {"schema2d/Schema2DLibrary.h", "#pragma once\n"};
const TFile SchemaTool = {"schema2d/tools/SchemaTool.h", "#pragma once\n"};
// The class head spans two lines ("class TShema2DForm" and then "{"), which DefinedClass still
// counts as a definition, because the name ends its line.
const TFile SchemaForm = {
    "schema2d/window/Shema2DForm.h",
    "#pragma once\n#include \"schema2d/tools/SchemaTool.h\"\nclass TShema2DForm\n{\n};\n"};
const TFile Sheet = {"printing/Sheet.h", "#pragma once\n"};

// Each expected line is "file:line: what: why", as the checker reports it. For
// ModelFolderIncludesUpward the source's folder is base and the target's is mine; ModelRules gives
// base nothing, so Judge answers "model/base may not include model/mine". The passing tree gathers
// the cases that must not count: declarations inside comments and strings, which CodeOf blanks;
// friend and enum declarations; a nested TBatch defined as TCanvas::TBatch; a declaration of a
// higher folder inside its own library; and a ".moc" include.
const std::vector<TCase> Cases = {
    {"ModelFolderIncludesUpward",
     {Base, Node, {"model/base/Low.h", "#pragma once\n#include \"model/mine/Node.h\"\n"}},
     "model/base/Low.h:2: \"model/mine/Node.h\": model/base may not include model/mine"},
    {"ModelIncludesTheShell",
     {Base, Box, {"model/mine/Branch.h", "#pragma once\n#include \"app/common/Box.h\"\n"}},
     "model/mine/Branch.h:2: \"app/common/Box.h\": the model includes only itself"},
    {"ModelFileOutsideItsFolders",
     {Base, {"model/Loose.h", "#pragma once\n#include \"model/base/Base.h\"\n"}},
     "model/Loose.h:2: \"model/base/Base.h\": model files live in the folders of model/"},
    {"ModelFolderNotInTheTable",
     {Base, {"model/gadgets/Gadget.h", "#pragma once\n#include \"model/base/Base.h\"\n"}},
     "model/gadgets/Gadget.h:2: \"model/base/Base.h\": model/gadgets is not a folder of the model"},
    {"ShellFolderIncludesSideways",
     {Frame, {"app/common/Widget.h", "#pragma once\n#include \"app/frame/Frame.h\"\n"}},
     "app/common/Widget.h:2: \"app/frame/Frame.h\": app/common may not include app/frame"},
    {"ShellFolderNotInTheTable",
     {Base, Box, {"app/widgets/Widget.h", "#pragma once\n#include \"app/common/Box.h\"\n"}},
     "app/widgets/Widget.h:2: \"app/common/Box.h\": app/widgets is not a folder of the shell"},
    {"ShellCommonReachesTheMine",
     {Base, Node, {"app/common/Widget.h", "#pragma once\n#include \"model/mine/Node.h\"\n"}},
     "app/common/Widget.h:2: \"model/mine/Node.h\": app/common may not include model/mine"},
    {"ShellIncludesALibrary",
     {SchemaTop, {"app/document/ChildForm.h", "#pragma once\n#include \"schema2d/Schema2DLibrary.h\"\n"}},
     "app/document/ChildForm.h:2: \"schema2d/Schema2DLibrary.h\": the shell includes only itself and the "
     "model"},
    {"LibraryReachesPastThePorts",
     {Port, ChildForm, {"editors/Editor.h", "#pragma once\n#include \"app/document/ChildForm.h\"\n"}},
     "editors/Editor.h:2: \"app/document/ChildForm.h\": editors may not include app/document (it sees the "
     "shell "
     "through app/ports)"},
    {"LibraryIncludesSideways",
     {SchemaTool,
      SchemaForm,
      {"editors/Editor.h", "#pragma once\n#include \"schema2d/window/Shema2DForm.h\"\n"}},
     "editors/Editor.h:2: \"schema2d/window/Shema2DForm.h\": editors may not include schema2d"},
    {"LibraryIncludesUpward",
     {Sheet, {"schema3d/Scene3DView.h", "#pragma once\n#include \"printing/Sheet.h\"\n"}},
     "schema3d/Scene3DView.h:2: \"printing/Sheet.h\": schema3d may not include printing"},
    {"SchemaFolderIncludesUpward",
     {SchemaTool,
      SchemaForm,
      {"schema2d/tools/SchemaArrowTool.h", "#pragma once\n#include \"schema2d/window/Shema2DForm.h\"\n"}},
     "schema2d/tools/SchemaArrowTool.h:2: \"schema2d/window/Shema2DForm.h\": schema2d/tools may not include "
     "schema2d/window"},
    {"SchemaFolderIncludesSideways",
     {{"schema2d/dialogs/SelectUnit.h", "#pragma once\n"},
      {"schema2d/map/MapForm.h", "#pragma once\n#include \"schema2d/dialogs/SelectUnit.h\"\n"}},
     "schema2d/map/MapForm.h:2: \"schema2d/dialogs/SelectUnit.h\": schema2d/map may not include "
     "schema2d/dialogs"},
    {"SchemaFolderNotInTheTable",
     {SchemaTool, {"schema2d/widgets/Ruler.h", "#pragma once\n#include \"schema2d/tools/SchemaTool.h\"\n"}},
     "schema2d/widgets/Ruler.h:2: \"schema2d/tools/SchemaTool.h\": schema2d/widgets is not a folder of the "
     "schema"},
    {"SchemaFolderIncludesTheTop",
     {SchemaTop,
      {"schema2d/window/SchemaToolHost.h", "#pragma once\n#include \"schema2d/Schema2DLibrary.h\"\n"}},
     "schema2d/window/SchemaToolHost.h:2: \"schema2d/Schema2DLibrary.h\": schema2d/window may not include "
     "the top "
     "of schema2d"},
    {"ToolReachesTheShell",
     {Base, Box, {"tools/tnvtool/main.cpp", "#include \"app/common/Box.h\"\n"}},
     "tools/tnvtool/main.cpp:1: \"app/common/Box.h\": tools include the model only"},
    {"ModelTestReachesTheShell",
     {Base, Box, {"tests/model/mine/test_node.cpp", "#include \"app/common/Box.h\"\n"}},
     "tests/model/mine/test_node.cpp:1: \"app/common/Box.h\": the model's tests build without the windows"},
    {"IncludeNotFromTheRoot",
     {Base, Node, {"model/mine/Branch.h", "#pragma once\n#include \"Node.h\"\n"}},
     "model/mine/Branch.h:2: \"Node.h\": not written from the repository root"},
    {"IncludeNamesNoFile",
     {Base, {"model/mine/Branch.h", "#pragma once\n#include \"model/mine/Node.h\"\n"}},
     "model/mine/Branch.h:2: \"model/mine/Node.h\": names no file"},
    {"ProjectIncludeInAngleBrackets",
     {Port, {"editors/Editor.h", "#pragma once\n#include <vector>\n#include <app/ports/Port.h>\n"}},
     "editors/Editor.h:3: <app/ports/Port.h>: a project include is written in quotes"},
    {"ModelIncludesAWidgetsModule",
     {{"model/canvas/Canvas.h", "#pragma once\n#include <QImage>\n#include <QtWidgets/QLabel>\n"}},
     "model/canvas/Canvas.h:3: <QtWidgets/QLabel>: the model never includes Widgets (QtWidgets)"},
    {"ModelIncludesAWidgetsClass",
     {{"model/canvas/Canvas.h", "#pragma once\n#include <QPainter>\n#include <QWidget>\n"}},
     "model/canvas/Canvas.h:3: <QWidget>: the model never includes Widgets (QtWidgets)",
     true},
    {"ModelTestIncludesAWidgetsClass",
     {{"tests/model/canvas/test_canvas.cpp", "#include <QGuiApplication>\n#include <QApplication>\n"}},
     "tests/model/canvas/test_canvas.cpp:2: <QApplication>: the model never includes Widgets (QtWidgets)",
     true},
    {"ModelDeclaresAWidgetsClass",
     {{"model/canvas/Canvas.h", "#pragma once\nclass QPainter;\nclass QWidget;\n"}},
     "model/canvas/Canvas.h:3: class QWidget: the model never declares Widgets (QtWidgets)",
     true},
    {"ModelDeclaresAClassOfTheShell",
     {Port, ChildForm, {"model/document/DocumentState.h", "#pragma once\n\nclass TChildForm;\n"}},
     "model/document/DocumentState.h:3: class TChildForm of app/document/ChildForm.h: the model includes "
     "only "
     "itself"},
    {"LibraryDeclaresAClassSideways",
     {SchemaTool, SchemaForm, {"editors/Editor.h", "#pragma once\nnamespace view { class TShema2DForm; }\n"}},
     "editors/Editor.h:2: class TShema2DForm of schema2d/window/Shema2DForm.h: editors may not include "
     "schema2d"},
    {"LibraryDeclaresAClassPastThePorts",
     {Port,
      ChildForm,
      {"schema3d/Scene3DView.h", "#pragma once\ntemplate <typename T> class TList;\nclass TChildForm;\n"}},
     "schema3d/Scene3DView.h:3: class TChildForm of app/document/ChildForm.h: schema3d may not include "
     "app/document (it sees the shell through app/ports)"},
    {"EverythingTheRulesAllowPasses",
     {Base,
      Node,
      Box,
      Port,
      ChildForm,
      SchemaTool,
      SchemaForm,
      {"model/canvas/Canvas.h",
       "#pragma once\n#include <QImage>\n#include <QtGui/QPainter>\n#include <vector>\n"
       "#include \"model/base/Base.h\"\n"
       "class TCanvas {\n    struct TBatch;\n    friend class TChildForm;\n    enum class TLayer;\n};\n"
       "// class TChildForm;\n/* class TShema2DForm;\n   struct QWidget; */\n"
       "const char* Name = \"class TChildForm;\";\n"},
      {"model/canvas/Canvas.cpp", "#include \"model/canvas/Canvas.h\"\nstruct TCanvas::TBatch {\n};\n"},
      {"schema3d/Scene3DRenderer.h", "#pragma once\nstruct TBatch {\n};\n"},
      {"app/dde/Client.h", "#pragma once\n"},
      {"app/dialogs/Dialog.h",
       "#pragma once\n#include <QDialog>\n#include \"app/ports/Port.h\"\nclass TUzel;\n"},
      {"editors/Editor.h", "#pragma once\n#include \"app/dialogs/Dialog.h\"\n#include "
                           "\"model/mine/Node.h\"\nclass IDocumentWindow;\n"
                           "class QWidget;\n"},
      {"schema2d/commands/SchemaActions.h", "#pragma once\n#include \"schema2d/window/Shema2DForm.h\"\nclass "
                                            "TSchemaActions final : public QObject {\n};\n"},
      {"schema2d/window/Shema2DForm.cpp",
       "#include \"schema2d/window/Shema2DForm.h\"\nclass TSchemaActions;\n#include \"Shema2DForm.moc\"\n"},
      {"schema2d/Schema2DLibrary.cpp", "#include \"schema2d/commands/SchemaActions.h\"\n"},
      {"printing/Sheet.h", "#pragma once\n#include \"schema2d/window/Shema2DForm.h\"\nclass TShema2DForm;\n"},
      {"tools/tnvdde/tnvdde.cpp", "#include \"app/dde/Client.h\"\n#include \"model/mine/Node.h\"\n"},
      {"tests/model/mine/test_node.cpp", "#include <gtest/gtest.h>\n#include \"model/mine/Node.h\"\n"},
      {"program/main.cpp",
       "#include <QApplication>\n#include \"app/document/ChildForm.h\"\n#include \"editors/Editor.h\"\n"
       "#include \"printing/Sheet.h\"\n"}},
     ""},
};

// Lets gtest print a case by its name alone in failure messages, rather than as the bytes of the
// struct.
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LayoutRule : public testing::TestWithParam<TCase> { };

// Writes the case's files into a fresh temporary tree, runs the checker on it, removes the tree,
// then checks the exit status and the output.
TEST_P(LayoutRule, FailsOnItsOneFaultAlone)
{
    const TCase& c = GetParam();
    // A bare class header such as <QWidget> is told to be of Widgets only by looking it up among
    // the installed headers, so without them the case is skipped, not failed.
    if (c.NeedsQtHeaders && !fs::is_directory(fs::path(TNV_QT_HEADERS) / "QtWidgets"))
        GTEST_SKIP() << "no Qt Widgets headers installed";
    // The case name and the process id keep the trees of different cases and of concurrent runs
    // apart.
    const fs::path root =
        fs::temp_directory_path() / ("layout_" + std::string(c.Name) + "_" + std::to_string(getpid()));
    // Clears any tree left from an earlier run with the same name.
    fs::remove_all(root);
    for (const auto& file : c.Files) {
        fs::create_directories((root / file.Path).parent_path());
        // The temporary stream is flushed and closed at the end of this statement, before the
        // checker reads the file.
        std::ofstream(root / file.Path) << file.Text;
    }
    const TRun run = RunChecker(root);
    // The tree is removed before the expectations, so a failing expectation leaves nothing behind.
    fs::remove_all(root);

    const std::string fault = c.Fault;
    if (fault.empty()) {
        EXPECT_EQ(run.Status, 0) << run.Output;
        // Besides exit code 0, the totals line must count no include against the layering.
        EXPECT_NE(run.Output.find(" 0 against the layering\n"), std::string::npos) << run.Output;
    } else {
        EXPECT_EQ(run.Status, 1) << run.Output;
        // The output must begin with the fault line: the checker sorts its findings and prints
        // them before the totals line, so a single finding comes first.
        EXPECT_EQ(run.Output.rfind(fault + "\n", 0), 0u) << run.Output;
        // The count of exactly 1 shows that none of the support files tripped another rule.
        EXPECT_NE(run.Output.find(" 1 against the layering\n"), std::string::npos) << run.Output;
    }
}

// Makes one test per case, named by the case's Name, so a failing rule shows under its own name in
// the test list.
INSTANTIATE_TEST_SUITE_P(Rules, LayoutRule, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
