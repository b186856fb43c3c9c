#include "plugin/client_cut.h"

#include <atomic>
#include <type_traits>

#include "platform/platform.h"
#include "plugin/plugin_state.h"

namespace {

// The thread drawing through a cut table, and the record whose client the
// table reaches. One thread at a time draws in a plugin (start-up before its
// thread starts, the thread alone after), so one place serves; the table is
// used on that thread only. Not thread-local storage: a module that the
// client loads and unloads would leave a block of it behind in each of the
// client's threads.
std::atomic<platform::ThreadId> cutThread{platform::NO_THREAD};
std::atomic<const PluginState*> cutFor{nullptr};

// What a member the client left empty answers, as the wrappers of
// host/host_calls.h take it.
template <typename Result>
Result refused() {
    if constexpr (std::is_same_v<Result, unsigned int>)
        return host::ERROR_MEMBER_MISSING;
    else if constexpr (!std::is_void_v<Result>)
        return Result{};
}

// The record's own member, read at each call: a shutdown on the plugin
// thread itself empties the record's table.
template <host::Member M, bool WhileRunning, typename Fn>
struct Cut;

template <host::Member M, bool WhileRunning, typename Result, typename... Args>
struct Cut<M, WhileRunning, Result (*)(Args...)> {
    static Result call(Args... args) {
        const PluginState& p = *cutFor.load();
        const auto member = reinterpret_cast<Result (*)(Args...)>(p.host.members[M]);
        if (!member || (WhileRunning && !p.running.load()))
            return refused<Result>();
        return member(args...);
    }
};

template <host::Member M, typename Fn, bool WhileRunning = true>
void cut(TS3Functions& table, const TS3Functions& own) {
    if (own.members[M])
        table.members[M] = reinterpret_cast<AnyFunction>(&Cut<M, WhileRunning, Fn>::call);
}

}  // namespace

// Every member host/host_functions.h names, and no other: one left out here
// the frame loop and the button actions could not call at all, which their
// tests would show.
ClientCut::ClientCut(const PluginState& p) : table_(p.host) {
    const platform::ThreadId self = platform::currentThreadId();
    platform::ThreadId holder = platform::NO_THREAD;
    const bool took = cutThread.compare_exchange_strong(holder, self);
    // Another thread draws another record meanwhile, as only tests do: this
    // one draws through the record's own table, uncut.
    if (!took && holder != self)
        return;
    owner_ = took;
    outer_ = cutFor.exchange(&p);
    cutting_ = true;
    table_ = TS3Functions{};
    const TS3Functions& own = p.host;
    using namespace host;
    cut<freeMemory, FreeMemoryFn, false>(table_, own);
    cut<logMessage, LogMessageFn>(table_, own);
    cut<requestClientMove, RequestClientMoveFn>(table_, own);
    cut<getClientID, GetClientIDFn>(table_, own);
    cut<getClientSelfVariableAsInt, GetClientSelfVariableAsIntFn>(table_, own);
    cut<setClientSelfVariableAsInt, SetClientSelfVariableAsIntFn>(table_, own);
    cut<flushClientSelfUpdates, FlushClientSelfUpdatesFn>(table_, own);
    cut<getClientVariableAsInt, GetClientVariableAsIntFn>(table_, own);
    cut<getChannelOfClient, GetChannelOfClientFn>(table_, own);
    cut<getChannelVariableAsUInt64, GetChannelVariableAsUInt64Fn>(table_, own);
    cut<getChannelVariableAsString, GetChannelVariableAsStringFn>(table_, own);
    cut<getChannelList, GetChannelListFn>(table_, own);
    cut<getChannelClientList, GetChannelClientListFn>(table_, own);
    cut<getParentChannelOfChannel, GetParentChannelOfChannelFn>(table_, own);
    cut<getConnectionStatus, GetConnectionStatusFn>(table_, own);
    cut<getConfigPath, GetConfigPathFn>(table_, own);
    cut<getCurrentServerConnectionHandlerID, GetCurrentServerConnectionHandlerIDFn>(table_, own);
    cut<printMessageToCurrentTab, PrintMessageToCurrentTabFn>(table_, own);
    cut<createReturnCode, CreateReturnCodeFn>(table_, own);
    cut<getClientDisplayName, GetClientDisplayNameFn>(table_, own);
}

ClientCut::~ClientCut() {
    if (!cutting_)
        return;
    cutFor.store(outer_);
    if (owner_)
        cutThread.store(platform::NO_THREAD);
}
