#pragma once
// A shared library opened the first time the program needs it rather than
// when the program starts: the sound mixer and the speech synthesiser, with
// the many libraries they bring, load when a sound first plays or a counter
// first speaks, OpenSSL when a secret is first sealed or read or an e-mail
// first needs it, and the program's start does not wait for them.
//
// The library stays loaded until the process ends. Open and Resolve are
// called by the library's one user, under that user's own lock or thread.
//
//     static RuntimeLibrary mixer("libSDL2_mixer-2.0.so.0");
//     decltype(&Mix_OpenAudio) openAudio = nullptr;
//     if (!mixer.Open(&error) || !mixer.Resolve(openAudio, "Mix_OpenAudio", &error))
//         return false; // error says which library or function is missing
#include <QString>

class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* soname) : m_soname(soname) {}
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // Loads the library once; false, with the reason, when it cannot be had
    // (asked again, it answers the same without trying again).
    bool Open(QString* error);
    // The function `name` of the library (or of one it brings).
    template <class Function>
    bool Resolve(Function*& function, const char* name, QString* error)
    {
        function = reinterpret_cast<Function*>(Symbol(name, error));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name, QString* error);

    const char* m_soname;
    void* m_handle = nullptr;
    bool m_tried = false;
    QString m_error;
};
