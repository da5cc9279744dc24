/*
 * Checks and tidies the text that clients send in login, connect and chat messages. The overCap()
 * functions only read a message and name the first field over its limit, or return null if all
 * fit. The clean() functions change the message in place, passing each text through validUtf8().
 * logSafe() works on a copy meant for log lines and leaves its input alone.
 */
#include "server/VntSrvInput.h"

#include "base/BtkText.h"

#include <cstdio>

namespace VntSrvInput {

namespace {
// Limits count bytes, not characters: a letter that takes two bytes in UTF-8 counts twice. Exactly
// maxNameBytes is still allowed.
bool longName(const std::string& text) { return text.size() > maxNameBytes; }
} // namespace

const char* overCap(const VntNetLogin& login)
{
    if (longName(login.pilotName))
        return "pilot name";
    if (longName(login.nickName))
        return "nick";
    return nullptr;
}

const char* overCap(const VntNetConnect& connect)
{
    if (longName(connect.aircraftId))
        return "aircraft id";
    if (longName(connect.registration))
        return "registration";
    if (longName(connect.competitionId))
        return "competition id";
    if (longName(connect.launch.towplaneId))
        return "towplane id";
    if (longName(connect.launch.winchModel))
        return "winch id";
    // The number of points is checked before their names, so the loop below runs over at most
    // maxTurnPoints entries.
    if (connect.task.size() > maxTurnPoints)
        return "turn-point count";
    for (const VntTaskPoint& point : connect.task)
        if (point.name.size() > maxTurnPointNameBytes)
            return "turn-point name";
    return nullptr;
}

const char* overCap(const VntNetChat& chat)
{
    return chat.text.size() > maxChatBytes ? "chat text" : nullptr;
}

void clean(VntNetLogin& login)
{
    login.pilotName = validUtf8(login.pilotName);
    login.nickName = validUtf8(login.nickName);
}

void clean(VntNetConnect& connect)
{
    // The list holds pointers so that the assignment reaches the message's own fields; a list of
    // strings would change copies.
    for (std::string* text : {&connect.aircraftId, &connect.registration, &connect.competitionId,
                              &connect.launch.towplaneId, &connect.launch.winchModel})
        *text = validUtf8(*text);
    for (VntTaskPoint& point : connect.task)
        point.name = validUtf8(point.name);
}

void clean(VntNetChat& chat)
{
    chat.text = validUtf8(chat.text);
}

std::string logSafe(const std::string& text)
{
    std::string safe;
    safe.reserve(text.size());
    // unsigned char matters: where char is signed, the bytes of UTF-8 letters would be negative
    // and fall under the 0x20 test. As it is, they pass unchanged.
    for (unsigned char c : text) {
        // A newline becomes the four characters \x0A, so a text cannot start a log line of its
        // own. The backslash is escaped as well, so a typed \x0A comes out as \x5Cx0A and cannot
        // be taken for a real newline.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // Five bytes: the backslash, the x, two hex digits and the terminating null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            safe += escape;
        } else {
            safe += char(c);
        }
    }
    return safe;
}

} // namespace VntSrvInput
