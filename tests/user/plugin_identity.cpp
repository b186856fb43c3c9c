// Prints what the plugin module tells the client about itself, one KEY=VALUE
// a line, for the package's test to compare with the package.
#include <cstdio>

#include "client/plugin_module.h"

int main() {
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    if (!plugin.error.empty()) {
        std::fprintf(stderr, "korvane_plugin_identity: %s\n", plugin.error.c_str());
        return 2;
    }
    std::printf("name=%s\nversion=%s\nauthor=%s\ndescription=%s\n", plugin.name(), plugin.version(),
                plugin.author(), plugin.description());
    return 0;
}
