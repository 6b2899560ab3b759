// A PDF's date made reproducible (platform-internal): the same command writes the same bytes.
#pragma once

#include <QByteArray>

namespace host {

// The PDF as the writer made it, which dates it to the second it was written, with that date
// replaced: by SOURCE_DATE_EPOCH's (seconds since 1970, UTC), the reproducible-builds convention,
// when the variable is set; otherwise left out. Raises PlatformError when SOURCE_DATE_EPOCH is
// set but is no whole number of seconds from 0 to the end of the year 9999.
QByteArray WithSourceDate(QByteArray pdf);

}  // namespace host
