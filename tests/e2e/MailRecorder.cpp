// The mail client of the end-to-end tests' own wine prefix: whatever mail or
// browser handler the host has, a message handed to the system's mail library
// ends here and is written, field by field, to the file QB_MAIL_RECORD names.
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags,
                                                          ULONG) {
    char path[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QB_MAIL_RECORD", path, MAX_PATH) || !message) return MAPI_E_FAILURE;
    // Written beside and moved into place, so a reader never sees half a record.
    const std::string part = std::string(path) + ".part";
    {
        std::unique_ptr<FILE, FileCloser> out(std::fopen(part.c_str(), "wb"));
        if (!out) return MAPI_E_FAILURE;
        std::fprintf(out.get(), "subject %s\nbody %s\nflags %lu\n", Text(message->lpszSubject).c_str(),
                     Text(message->lpszNoteText).c_str(), static_cast<unsigned long>(flags));
        for (ULONG i = 0; i < message->nRecipCount; ++i)
            std::fprintf(out.get(), "to %s\n", Text(message->lpRecips[i].lpszAddress).c_str());
        for (ULONG i = 0; i < message->nFileCount; ++i)
            std::fprintf(out.get(), "attach %s\n", Text(message->lpFiles[i].lpszPathName).c_str());
    }
    return MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}
