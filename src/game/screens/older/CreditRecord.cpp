/*
 * Scans a card's text into a temporary record, so a picture name that is too long leaves the
 * caller's record unchanged.
 */
#include "game/screens/older/CreditRecord.h"

#include "game/screens/viewer/CommandScanner.h"

bool CCreditRecord::Parse(std::string_view text, CCreditRecord& record)
{
    CCreditRecord read;
    // Set beforehand so that a given -1 ends as 8000.
    read.displayTime = -1;
    CCommandScanner::Scan(text, "%s %d %d %d", {&read.picture, &read.textId, &read.side, &read.displayTime});
    if (read.picture.size() > MaxPicture)
        return false;
    if (read.displayTime == -1)
        read.displayTime = DefaultTime;
    record = std::move(read);
    return true;
}
