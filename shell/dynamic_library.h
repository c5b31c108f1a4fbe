#pragma once
// A shared library opened on first need rather than at start. Speech and downloads pull in some
// sixty libraries (audio, TLS, Kerberos, LDAP ...) that most runs never use; loading them with
// the program made every start, `call` and `serve` included, pay for them.

#include <dlfcn.h>

#include <memory>
#include <string>

namespace shell {

class DynamicLibrary {
public:
    // Opens `soname` (e.g. "libcurl.so.4"); `is_open` says whether that worked, `error` why not.
    // The library stays mapped until the process ends (RTLD_NODELETE): the speech engine and
    // libcurl keep threads and exit handlers of their own that must not outlive their code.
    explicit DynamicLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        if (!handle_) {
            const char* why = dlerror();
            error_ = why ? why : std::string("cannot load ") + soname;
        }
    }

    bool is_open() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The function `name` of type F (from the library's header, as decltype(name): naming the
    // function in an unevaluated operand does not link against it), or nullptr when the
    // library is not open or lacks it.
    template <class F>
    F* function(const char* name) const {
        return handle_ ? reinterpret_cast<F*>(dlsym(handle_.get(), name)) : nullptr;
    }

private:
    struct Closer {
        void operator()(void* h) const { dlclose(h); }
    };
    std::unique_ptr<void, Closer> handle_;
    std::string error_;
};

}  // namespace shell
