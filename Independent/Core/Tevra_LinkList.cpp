#include "Independent/Core/Tevra_LinkList.h"

#include "Independent/Debugging/Tevra_Assert.h"

void Tevra_LinkList_ReportOutOfMemory(bool bBack)
{
    // The report names the end the element was meant for; the list itself is left untouched.
    static bool s_bIgnoreFront = false;
    static bool s_bIgnoreBack = false;
    bool* pbIgnore = bBack ? &s_bIgnoreBack : &s_bIgnoreFront;
    if (*pbIgnore)
        return;
    if (Tevra_Assert(__FILE__, __LINE__, bBack ? "m_pxBack" : "m_pxFront", "Out of memory", pbIgnore))
        Tevra_DebugBreak();
}
