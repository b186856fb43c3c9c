#include "plugin/client_cut.h"

#include <type_traits>

#include "plugin/plugin_state.h"

namespace {

// The record whose client the calling thread's cut table reaches.
thread_local const PluginState* cutFor = nullptr;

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
        const PluginState& p = *cutFor;
        const auto member = reinterpret_cast<Result (*)(Args...)>(p.host.members[M]);
        if (!member || (WhileRunning && !p.running.load()))
            return refused<Result>();
        return member(args...);
    }
};

template <host::Member M, typename Fn, bool WhileRunning = true>
void cut(TS3Functions& table) {
    if (table.members[M])
        table.members[M] = reinterpret_cast<AnyFunction>(&Cut<M, WhileRunning, Fn>::call);
}

}  // namespace

// Every member host/host_functions.h names; one it does not name the plugin
// never calls.
ClientCut::ClientCut(const PluginState& p) : table_(p.host), outer_(cutFor) {
    using namespace host;
    cut<freeMemory, FreeMemoryFn, false>(table_);
    cut<logMessage, LogMessageFn>(table_);
    cut<requestClientMove, RequestClientMoveFn>(table_);
    cut<getClientID, GetClientIDFn>(table_);
    cut<getClientSelfVariableAsInt, GetClientSelfVariableAsIntFn>(table_);
    cut<setClientSelfVariableAsInt, SetClientSelfVariableAsIntFn>(table_);
    cut<getChannelOfClient, GetChannelOfClientFn>(table_);
    cut<getChannelVariableAsUInt64, GetChannelVariableAsUInt64Fn>(table_);
    cut<getChannelVariableAsString, GetChannelVariableAsStringFn>(table_);
    cut<getChannelList, GetChannelListFn>(table_);
    cut<getChannelClientList, GetChannelClientListFn>(table_);
    cut<getParentChannelOfChannel, GetParentChannelOfChannelFn>(table_);
    cut<getConnectionStatus, GetConnectionStatusFn>(table_);
    cut<getCurrentServerConnectionHandlerID, GetCurrentServerConnectionHandlerIDFn>(table_);
    cut<printMessageToCurrentTab, PrintMessageToCurrentTabFn>(table_);
    cut<createReturnCode, CreateReturnCodeFn>(table_);
    cut<getClientDisplayName, GetClientDisplayNameFn>(table_);
    cutFor = &p;
}

ClientCut::~ClientCut() {
    cutFor = outer_;
}
