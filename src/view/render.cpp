#include "view/render.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "messages/columns.h"
#include "view/channel_client_list.h"
#include "view/client_mark.h"
#include "view/help.h"
#include "view/menu.h"
#include "view/message_log_screen.h"
#include "view/move_channels.h"
#include "view/overlay.h"
#include "view/screen_draw.h"
#include "view/settings_screen.h"
#include "view/title.h"

namespace {

// The screen's rows into `draw`; the list's and the Menu's rows stop above
// `rowLimit`, where a shown message begins, unless they end it.
void renderScreen(const Snapshot& s, const TS3Functions& host, int rowLimit, ScreenDraw& draw,
                  Learnt& learnt) {
    switch (s.ui.screen) {
        case screen::Help:
            renderHelp(draw);
            break;
        case screen::ChannelClientList:
            renderChannelClientList(s, host, rowLimit, draw, learnt);
            break;
        case screen::MoveChannels:
            renderMoveChannels(s, host, draw, learnt);
            break;
        case screen::Menu:
            renderMenu(s, rowLimit, draw);
            break;
        case screen::MessageLog:
            renderMessageLog(s, draw);
            break;
        case screen::Settings:
            renderSettings(s, draw);
            break;
        default:
            break;
    }
}

// The one place a monochrome row is cut, as the colour rows are: with the
// ellipsis, so that a cut shows (the library would clip the row at the
// display's edge, in the middle of a character). A message's lines come laid
// out for that width already, so none of them is cut here.
std::string monoLine(std::string_view text) {
    return fitColumns(text, static_cast<std::size_t>(lcd::MONO_LINE_COLUMNS));
}

// What the list's line MOVE_ERROR_LINE says of a refused move, on both
// displays: the plugin's own error, or the server's reason while the tab it
// came from is shown. A reason with nothing to read in it tells as much as
// the plugin's own error, and shows as that.
std::optional<std::string_view> moveErrorShown(const Snapshot& s) {
    if (s.ui.moveError)
        return std::string_view(MOVE_ERROR);
    if (!s.ui.moveErrorText || s.ui.moveErrorHandler != s.handler || s.ui.screen != screen::ChannelClientList)
        return std::nullopt;
    const std::string& reason = *s.ui.moveErrorText;
    if (reason.find_first_not_of(' ') == std::string::npos)
        return std::string_view(MOVE_ERROR);
    return std::string_view(reason);
}

// Line 0 the title (the talker's name while someone talks, else the screen's
// own short title), lines 1 to 3 the screen's rows, or the shown message when
// there is one, and the move error on line 3. Every line is cut to
// MONO_LINE_COLUMNS.
MonoFrame layOutMono(std::string_view title, const ScreenDraw& draw, const ShownMessage* message,
                     std::optional<std::string_view> moveError) {
    std::array<std::string, MONO_ROWS> rows = draw.monoRows;
    if (message)
        renderMonoMessage(message->sender, message->text, message->suffix, rows);
    if (moveError)
        rows[MONO_MOVE_ERROR_ROW] = std::string(*moveError);
    MonoFrame frame;
    frame.lines[0] = monoLine(title);
    for (int row = 0; row < MONO_ROWS; ++row)
        frame.lines[row + 1] = monoLine(rows[row]);
    return frame;
}

// The monochrome display has no header line to spare while someone talks, so
// line 0 ends in the user's own mark, which stays as the whisper tag does.
// The list's header has read the mark already; any other screen asks for it.
std::string monoTalkerTitle(const TalkerTitle& talker, const Snapshot& s, const TS3Functions& host,
                            const ScreenDraw& draw) {
    const char* mark = draw.ownMark ? draw.ownMark : markText(ownMark(host, s.handler));
    return titleText(talker, static_cast<std::size_t>(lcd::MONO_LINE_COLUMNS), mark);
}

}  // namespace

Frame renderFrame(const Snapshot& s, const TS3Functions& host, Learnt& learnt, MonoFrame* mono) {
    learnt = Learnt{};
    learnt.channelRow = s.ui.channelRow;
    learnt.channelPage = s.ui.channelPage;
    learnt.ownClientId = s.ownClientId;
    learnt.channelCount = s.channelCount;

    const bool onLogPage = s.ui.screen == screen::MessageLog;
    const int top = s.message ? messageTop(s.message->text, onLogPage) : lcd::LINE_COUNT;
    // A screen drawn over a message ends it when its rows reach the message's
    // lines; a frame for anything else (a message, a talker) never does.
    const auto reaches = [&](int claimedLines) {
        return s.message && ((s.redrawScreen && claimedLines > top) ||
                             (s.claimedLinesPassedOver > 0 && s.claimedLinesPassedOver > top));
    };

    ScreenDraw draw;
    draw.title = START_TITLE;
    draw.monoTitle = START_TITLE;
    draw.mono = mono != nullptr;
    // The list claims its header line alone, so only a message that reaches
    // line 0 ends; the rows then take the whole display. The Menu takes it
    // too where the message ends whatever it claims.
    const int leastClaimed = s.ui.screen == screen::ChannelClientList ? 1 : 0;
    bool messageShown = s.message != nullptr && !reaches(leastClaimed);
    renderScreen(s, host, messageShown ? top : lcd::LINE_COUNT, draw, learnt);
    messageShown = messageShown && !reaches(draw.claimedLines);
    learnt.messageEnded = s.message && !messageShown;

    Frame frame = std::move(draw.frame);
    if (messageShown)
        renderMessage(s.message->sender, s.message->text, s.message->suffix, onLogPage, frame);
    const std::optional<std::string_view> moveError = moveErrorShown(s);
    if (moveError)
        frame.lines[MOVE_ERROR_LINE] = {std::string(*moveError), colour::white};
    const std::optional<TalkerTitle> talker = talkerTitle(s, host);
    frame.title = talker ? FrameLine{titleText(*talker, TITLE_COLUMNS), titleColour(*talker)}
                         : FrameLine{draw.title, colour::titleRed};
    if (mono)
        *mono = layOutMono(talker ? monoTalkerTitle(*talker, s, host, draw) : draw.monoTitle, draw,
                           messageShown ? s.message.get() : nullptr, moveError);
    return frame;
}
