/*
 * Picks a string literal by a message's target mode; the caller must not free it.
 */
#include "messages/message_log.h"

const char* textMessageSuffix(anyID targetMode) {
    switch (targetMode) {
        case host::TARGET_MODE_CLIENT:
            return " - Private";
        case host::TARGET_MODE_CHANNEL:
            return " - Channel";
        case host::TARGET_MODE_SERVER:
            return " - Server";
        case host::TARGET_MODE_MAX:
            return " - Max";
        // An unlisted mode gives an empty text, never null.
        default:
            return "";
    }
}
