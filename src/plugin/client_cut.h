// The client's table as the frame loop and the button pass call it: the same
// members, each of which answers as a member the client left empty once the
// record's `running` is cleared, without reaching the client. A shutdown
// from another thread then waits for the call in progress and no other,
// however many calls the frame or the action still had to make; what they
// make of the failed answers is never shown. freeMemory still reaches the
// client, so that what it handed out goes back.
//
// The table has no room for a context, so its members find the record's
// table and flag through the calling thread: a ClientCut notes them there for
// its scope. Scopes nest; the table is valid only within the scope, and only
// on the thread that made it.
#pragma once

#include "host/host_functions.h"

struct PluginState;

class ClientCut {
  public:
    explicit ClientCut(const PluginState& p);
    ~ClientCut();
    ClientCut(const ClientCut&) = delete;
    ClientCut& operator=(const ClientCut&) = delete;

    const TS3Functions& table() const { return table_; }

  private:
    TS3Functions table_;
    const PluginState* outer_;
};
