/*
 * Gathers what the tool's programs share: a message service that writes each message's text to
 * stderr, the usage text, a printer of one line to stdout, and a model file load. All of it sits
 * in an anonymous namespace, so each program that includes it gets its own copy. Load reports
 * success only when LoadFromFile answers TLoadResult::Loaded.
 */
#pragma once
// What the command-line tool's two programs share: messages on stderr, the
// usage text and the read of a model file.
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"

#include <QString>

#include <cstdio>

namespace {

class TStderrMessages : public IMessageService {
public:
    // The caption and the icon are dropped; only the text reaches stderr.
    TMessageAnswer Show(const QString&, const QString& text, TMessageIcon, TMessageButtons buttons) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        // A message with the Ok button alone is answered Ok; any other set of buttons is answered
        // No, so a question asked during a run is declined.
        return buttons == TMessageButtons::Ok ? TMessageAnswer::Ok : TMessageAnswer::No;
    }
};

inline int Usage()
{
    std::fprintf(stderr, "usage: tnvtool info FILE\n"
                         "       tnvtool convert IN OUT 1.16|1.17\n"
                         "       tnvtool dump FILE\n"
                         "       tnvtool export-mdf IN.tnv OUT.mdf\n"
                         "       tnvtool import-mdf IN.mdf OUT.tnv\n"
                         "       tnvtool check FILE\n"
                         "       tnvtool free FILE\n"
                         "       tnvtool schema IN.tnv OUT.png [ZOOM]\n"
                         "       tnvtool export-image IN.tnv OUT.bmp|OUT.jpg|OUT.emf [ZOOM]\n"
                         "       tnvtool print-schema IN.tnv OUT.pdf [A0..A5] [portrait|landscape]"
                         " [--legend] [--stamp]\n"
                         "       tnvtool report IN.tnv OUT.pdf\n"
                         "       tnvtool read model|pump|reducer|profile|pasport|mdf|settings|clipboard FILE\n");
    return 2;
}

inline void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

inline bool Load(TDocumentState& doc, const QString& fileName)
{
    TStderrMessages messages;
    // The service lives only for this call, and the load gets a default-built TSchemaScale.
    return LoadFromFile(doc, fileName, messages, TSchemaScale{}) == TLoadResult::Loaded;
}

} // namespace
