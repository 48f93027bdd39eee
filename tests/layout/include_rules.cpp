// Maps every project include of a tree to the folder it names and fails on
// one that points up or sideways against the layering of the libraries:
// model <- app <- {editors, schema2d, schema3d} <- printing <- program, and
// inside model/, app/ and schema2d/ the folder tables below. The libraries
// see the shell through app/ports and its lower folders only, but for the
// listed exceptions. A forward declaration of a class defined where the file
// may not include is judged as that include would be; project includes are
// written in quotes; the model and its tests include no Qt Widgets header.
//   include_rules ROOT      prints each offending include, exits 1 if any
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#ifndef TNV_QT_HEADERS
#define TNV_QT_HEADERS ""
#endif

namespace fs = std::filesystem;

namespace {

using TRules = std::map<std::string, std::set<std::string>>;

// Folders of model/ and what each may include besides itself.
const TRules ModelRules = {
    {"base", {}},
    {"geometry", {"base"}},
    {"settings", {"base"}},
    {"canvas", {"base", "geometry"}},
    {"mine", {"base", "geometry", "settings", "canvas"}},
    {"symbols", {"base", "canvas", "mine"}},
    {"document", {"base", "mine"}},
    {"results", {"base", "mine", "document"}},
    {"files", {"base", "settings", "mine", "document"}},
    {"checks", {"base", "mine", "document"}},
    {"schema", {"base", "geometry", "settings", "canvas", "mine", "symbols", "document"}},
    {"operations", {"base", "geometry", "canvas", "mine", "document", "files", "checks"}},
    {"catalogues", {"base", "settings", "mine", "files"}},
    {"scene3d", {"base", "geometry", "settings", "mine"}},
    {"printing", {"base", "geometry", "settings", "canvas", "mine", "symbols", "document",
                  "results", "files", "schema", "operations", "catalogues", "scene3d"}},
};

// Folders of app/: the folders of app/ and of model/ ("model" meaning all of
// it) each may include.
const TRules AppRules = {
    {"common", {"model/base", "model/geometry", "model/settings", "model/canvas"}},
    {"ports", {"common", "model"}},
    {"dde", {}},
    {"dialogs", {"common", "ports", "model"}},
    {"grids", {"common", "ports", "dialogs", "model"}},
    {"frame", {"common", "ports", "dde", "dialogs", "grids", "model"}},
    {"document", {"common", "ports", "dialogs", "grids", "frame", "model"}},
};

// Folders of schema2d/ and the folders of it each may include: the tools at
// the bottom, the commands on top. The files at its top assemble the library.
const TRules Schema2DRules = {
    {"tools", {}},
    {"dialogs", {}},
    {"map", {"tools"}},
    {"window", {"tools", "map", "dialogs"}},
    {"commands", {"tools", "map", "dialogs", "window"}},
};
// The folders of app/ a library may include; the document window and the
// frame it reaches through app/ports.
const std::set<std::string> LibraryAppFolders = {"ports", "common", "dialogs", "grids"};

// A library file that still includes the document window or the frame
// directly, with the include and why it stands.
struct TException {
    const char* File;
    const char* Include;
    const char* Reason;
};
// None now: every library reaches the document and the frame through
// app/ports. A new entry names its file, its include and its reason.
const std::vector<TException> LibraryExceptions = {};

bool Excepted(const std::string& file, const std::string& target)
{
    return std::any_of(LibraryExceptions.begin(), LibraryExceptions.end(),
                       [&](const TException& e) { return file == e.File && target == e.Include; });
}

// The libraries above app/ and the libraries each may include.
const TRules LibraryRules = {
    {"editors", {"model", "app"}},
    {"schema2d", {"model", "app"}},
    {"schema3d", {"model", "app"}},
    {"printing", {"model", "app", "schema2d"}},
};

std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    for (const auto& p : fs::path(path))
        parts.push_back(p.string());
    return parts;
}

// Empty when From may include To; otherwise why not.
std::string Judge(const std::vector<std::string>& from, const std::vector<std::string>& to,
                  const std::string& file, const std::string& target)
{
    const std::string& lib = from[0];
    const std::string& toLib = to[0];
    auto sub = [](const std::vector<std::string>& p) { return p.size() > 2 ? p[1] : std::string(); };
    if (lib == "model") {
        if (toLib != "model")
            return "the model includes only itself";
        const std::string f = sub(from), t = sub(to);
        if (f.empty() || t.empty())
            return "model files live in the folders of model/";
        auto rule = ModelRules.find(f);
        if (rule == ModelRules.end())
            return "model/" + f + " is not a folder of the model";
        if (t != f && !rule->second.count(t))
            return "model/" + f + " may not include model/" + t;
        return {};
    }
    if (lib == "app") {
        const std::string f = sub(from);
        auto rule = AppRules.find(f);
        if (rule == AppRules.end())
            return "app/" + f + " is not a folder of the shell";
        if (toLib == "app") {
            const std::string t = sub(to);
            if (t != f && !rule->second.count(t))
                return "app/" + f + " may not include app/" + t;
            return {};
        }
        if (toLib == "model") {
            if (rule->second.count("model") || rule->second.count("model/" + sub(to)))
                return {};
            return "app/" + f + " may not include model/" + sub(to);
        }
        return "the shell includes only itself and the model";
    }
    if (lib == "schema2d" && toLib == lib) {
        const std::string f = sub(from), t = sub(to);
        if (f.empty())
            return {};
        auto rule = Schema2DRules.find(f);
        if (rule == Schema2DRules.end())
            return "schema2d/" + f + " is not a folder of the schema";
        if (t.empty())
            return "schema2d/" + f + " may not include the top of schema2d";
        if (t != f && !rule->second.count(t))
            return "schema2d/" + f + " may not include schema2d/" + t;
        return {};
    }
    if (auto rule = LibraryRules.find(lib); rule != LibraryRules.end()) {
        if (toLib == "app") {
            const std::string t = to.size() > 2 ? to[1] : std::string();
            if (LibraryAppFolders.count(t) || Excepted(file, target))
                return {};
            return lib + " may not include app/" + t + " (it sees the shell through app/ports)";
        }
        if (toLib == lib || rule->second.count(toLib))
            return {};
        return lib + " may not include " + toLib;
    }
    if (lib == "tools") {
        // tnvdde is the client of the request server; the rest see the model.
        if (toLib == "model" || toLib == "tools")
            return {};
        if (from.back() == "tnvdde.cpp" && to.size() > 1 && to[0] == "app" && to[1] == "dde")
            return {};
        // grabwindows starts and drives the whole program to photograph its
        // windows, so it sees what program/ sees; tests stay out of it.
        if (from.size() == 2 && from.back() == "grabwindows.cpp" && toLib != "tests" && toLib != "bench" &&
            toLib != "fuzz")
            return {};
        return "tools include the model only";
    }
    if (lib == "tests" && from.size() > 1 && from[1] == "model") {
        if (toLib == "model" || (toLib == "tests" && to.size() > 1 && (to[1] == "model" || to[1] == "support")) ||
            (toLib == "tools" && to.size() > 1 && to[1] == "minegen"))
            return {};
        return "the model's tests build without the windows";
    }
    return {}; // program/, the other tests, bench/, fuzz/ see everything
}

// The Qt modules that bring the windows with them.
const std::set<std::string> WidgetsModules = {"QtWidgets", "QtOpenGLWidgets", "QtSvgWidgets",
                                              "QtPrintSupport"};

// The folders whose files must build without the windows.
bool WindowFree(const std::vector<std::string>& from)
{
    return from[0] == "model" || (from[0] == "tests" && from.size() > 1 && from[1] == "model");
}

// The Widgets module a system header belongs to, or empty. A bare class
// header is looked up among the installed Qt headers; Core and Gui win where
// a compatibility header stands in both.
std::string WidgetsModuleOf(const std::string& header, const fs::path& qtHeaders)
{
    const auto slash = header.find('/');
    const std::string first = header.substr(0, slash);
    if (WidgetsModules.count(first))
        return first;
    if (slash != std::string::npos || qtHeaders.empty())
        return {};
    if (fs::exists(qtHeaders / "QtCore" / header) || fs::exists(qtHeaders / "QtGui" / header))
        return {};
    for (const auto& module : WidgetsModules)
        if (fs::exists(qtHeaders / module / header))
            return module;
    return {};
}

// The lines with comments and string literals blanked, so that the class
// patterns below see only code.
std::vector<std::string> CodeOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> code;
    bool inComment = false;
    for (std::string line : lines) {
        bool inString = false;
        char quote = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (inComment) {
                if (line.compare(i, 2, "*/") == 0) {
                    inComment = false;
                    line[i++] = ' ';
                }
                line[i] = ' ';
            } else if (inString) {
                if (line[i] == '\\' && i + 1 < line.size())
                    line[i++] = ' ';
                else if (line[i] == quote)
                    inString = false;
                line[i] = ' ';
            } else if (line.compare(i, 2, "//") == 0) {
                line.resize(i);
            } else if (line.compare(i, 2, "/*") == 0) {
                inComment = true;
                line[i++] = ' ';
                line[i] = ' ';
            } else if (line[i] == '"' || line[i] == '\'') {
                inString = true;
                quote = line[i];
            }
        }
        code.push_back(line);
    }
    return code;
}

// A class or struct defined on this line: its name, or empty.
std::string DefinedClass(const std::string& code)
{
    static const std::regex definition(
        R"re(^\s*(?:template\s*<[^;{}]*>\s*)?(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(?:\w+::)*(\w+)\s*(?:final\b\s*)?(?::[^:]|:$|\{|$))re");
    std::smatch m;
    return std::regex_search(code, m, definition) ? m[1].str() : std::string();
}

// The classes and structs declared but not defined on this line; an opaque
// enum and a friend are not forward declarations.
std::vector<std::string> DeclaredClasses(const std::string& code)
{
    static const std::regex declaration(R"re(\b(?:class|struct)\s+(\w+)\s*;)re");
    static const std::regex notForward(R"re(\b(?:enum|friend)\s*$)re");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration); it != std::sregex_iterator();
         ++it)
        if (!std::regex_search(it->prefix().str(), notForward))
            names.push_back((*it)[1].str());
    return names;
}

struct TSource {
    std::string Rel;
    std::vector<std::string> Lines;
    std::vector<std::string> Code;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: include_rules ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path qtHeaders = TNV_QT_HEADERS;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::regex systemInclude(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    const std::set<std::string> tops = {"model", "app", "editors", "schema2d", "schema3d",
                                        "printing", "program", "tools", "tests", "bench", "fuzz"};
    std::vector<TSource> sources;
    for (const auto& top : tops) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            // The planted faults of this test's own case are not the project's.
            if (rel.rfind("tests/layout/", 0) == 0)
                continue;
            TSource source{rel, {}, {}};
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                source.Lines.push_back(line);
            source.Code = CodeOf(source.Lines);
            sources.push_back(std::move(source));
        }
    }
    // Where each class of the tree is defined.
    std::map<std::string, std::set<std::string>> definedIn;
    for (const auto& source : sources)
        for (const auto& code : source.Code)
            if (const std::string name = DefinedClass(code); !name.empty())
                definedIn[name].insert(source.Rel);

    int files = 0, includes = 0, faults = 0;
    std::vector<std::string> found;
    auto report = [&](const std::string& rel, int lineNo, const std::string& what, const std::string& why) {
        found.push_back(rel + ":" + std::to_string(lineNo) + ": " + what + ": " + why);
        ++faults;
    };
    for (const auto& source : sources) {
        const std::string& rel = source.Rel;
        const auto from = Split(rel);
        ++files;
        for (size_t i = 0; i < source.Lines.size(); ++i) {
            const std::string& line = source.Lines[i];
            const int lineNo = int(i) + 1;
            for (const auto& name : DeclaredClasses(source.Code[i])) {
                const auto defs = definedIn.find(name);
                if (defs == definedIn.end()) {
                    if (WindowFree(from) && !WidgetsModuleOf(name, qtHeaders).empty())
                        report(rel, lineNo, "class " + name,
                               "the model never declares Widgets (" + WidgetsModuleOf(name, qtHeaders) + ")");
                    continue;
                }
                // Fine when any class of that name is in the file's own library
                // or in one it may include. Inside a library a lower folder may
                // name a class of a higher one that it is handed (the schema
                // window holds the commands made for it), never include it.
                const bool reachable =
                    std::any_of(defs->second.begin(), defs->second.end(), [&](const std::string& def) {
                        const auto to = Split(def);
                        return to[0] == from[0] || Judge(from, to, rel, def).empty();
                    });
                if (!reachable) {
                    const std::string& def = *defs->second.begin();
                    report(rel, lineNo, "class " + name + " of " + def, Judge(from, Split(def), rel, def));
                }
            }
            std::smatch m;
            if (std::regex_search(line, m, systemInclude)) {
                const std::string target = m[1];
                const auto to = Split(target);
                if (to.size() > 1 && tops.count(to[0])) {
                    ++includes;
                    report(rel, lineNo, "<" + target + ">", "a project include is written in quotes");
                } else if (WindowFree(from)) {
                    if (const std::string module = WidgetsModuleOf(target, qtHeaders); !module.empty())
                        report(rel, lineNo, "<" + target + ">",
                               "the model never includes Widgets (" + module + ")");
                }
                continue;
            }
            if (!std::regex_search(line, m, include))
                continue;
            const std::string target = m[1];
            auto to = Split(target);
            if (to.empty() || !tops.count(to[0])) {
                // Generated files (moc) and headers of the folder itself.
                if (target.find('/') == std::string::npos && target.size() > 4 &&
                    target.compare(target.size() - 4, 4, ".moc") == 0)
                    continue;
                report(rel, lineNo, "\"" + target + "\"", "not written from the repository root");
                continue;
            }
            ++includes;
            if (!fs::exists(root / target)) {
                report(rel, lineNo, "\"" + target + "\"", "names no file");
                continue;
            }
            const std::string why = Judge(from, to, rel, target);
            if (!why.empty())
                report(rel, lineNo, "\"" + target + "\"", why);
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& f : found)
        std::printf("%s\n", f.c_str());
    std::printf("%d files, %d project includes, %d against the layering\n", files, includes, faults);
    return faults ? 1 : 0;
}
