// The build time stamp printed in assertion reports ("hh:mm:ss Mmm dd yyyy"). Kept alone in this file so that
// only it is rebuilt when the stamp changes.
extern const char* const g_pcTevraBuildTimestamp;
const char* const g_pcTevraBuildTimestamp = __TIME__ ", " __DATE__;
