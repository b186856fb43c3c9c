// The module's own C++ runtime, which the Windows build links in: it keeps a
// pool for exceptions thrown while memory runs out (some 73 KiB), taken as
// the module loads and given back by nothing, so every unload would lose it.
// Elsewhere the runtime is the process's, and its pool not the module's to
// give back. Static destructors run as the module is unloaded, and at the
// process's end after its other threads are gone: no exception can need the
// pool then.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct RuntimeGivenBack {
    ~RuntimeGivenBack() { __gnu_cxx::__freeres(); }
} runtimeGivenBack;

}  // namespace
