/*
 * Turns attacks and inventory records into network bytes and back. The buffering calls store a
 * record in the slot given by the current attack count, then BufferAttack merges the attack into
 * the shared word; SendAttackMessage writes the result out, shows it locally, sends it and empties
 * the buffer. That buffer is a single static object, so one owner's attacks must be sent before
 * another owner starts buffering. The readers check counts before they fill arrays, and a false
 * result can leave the output partly overwritten, so it must then be discarded.
 */
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// An attack count of 0 in its word means empty; the record arrays are not wiped between messages.
GLYNT_AttackMessage s_xMessageData;
GLYNT_Inventory_Messages::LocalEffectsHook s_pfnLocalEffects = nullptr;
GLYNT_Inventory_Messages::AttackNoticeHook s_pfnAttackNotice = nullptr;

// The largest compressed attack message: the word and ten hit records with every position.
constexpr u32 MAX_COMPRESSED_BYTES = 4 + GLYNT_AttackMessage::MAX_RECORDS * 40;

bool IsPlayerGuid(Tevra_Guid uGuid)
{
    return uGuid >= TEVRA_GUID_FIRST_PLAYER && uGuid <= TEVRA_GUID_LAST_PLAYER;
}

bool IsValidItem(u32 uKind, u32 uIndex)
{
    // The limit depends on the kind, so the same index can be valid for a weapon and out of range
    // for an ammunition type. An unknown kind is refused whatever its index.
    switch (uKind)
    {
    case GLYNT_INVENTORY_WEAPON: return uIndex < static_cast<u32>(GLYNT_NUM_REAL_WEAPONS);
    case GLYNT_INVENTORY_AMMO: return uIndex < static_cast<u32>(GLYNT_NUM_AMMOS);
    case GLYNT_INVENTORY_SPECIAL: return uIndex < static_cast<u32>(GLYNT_NUM_SPECIALITEMS);
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Small records
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_InventoryItemRecord::IsValid() const
{
    return IsValidItem(m_uKind, m_uIndex);
}

void GLYNT_InventoryItemRecord::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU8(m_uKind);
    xWriter.WriteU8(m_uIndex);
    xWriter.WriteU16(m_uCount);
}

bool GLYNT_InventoryItemRecord::Read(Tevra_RecordReader& xReader)
{
    m_uKind = xReader.ReadU8();
    m_uIndex = xReader.ReadU8();
    m_uCount = xReader.ReadU16();
    // A bad value is turned into a reader failure, so the return below covers it together with
    // short input. The remaining-bytes test refuses longer input: this record is exactly 4 bytes.
    if (!IsValid())
        xReader.Fail();
    return !xReader.Failed() && xReader.GetRemaining() == 0;
}

void GLYNT_InventoryCollectWeaponRecord::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU32(m_uType);
    xWriter.WriteU16(m_uPrimaryLoaded);
    xWriter.WriteU16(m_uSecondaryLoaded);
}

bool GLYNT_InventoryCollectWeaponRecord::Read(Tevra_RecordReader& xReader)
{
    m_uType = xReader.ReadU32();
    m_uPrimaryLoaded = xReader.ReadU16();
    m_uSecondaryLoaded = xReader.ReadU16();
    if (!GLYNT_IsRealWeapon(m_uType))
        xReader.Fail();
    return !xReader.Failed() && xReader.GetRemaining() == 0;
}

void GLYNT_InventoryChangeWeaponRecord::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU32(m_uType);
    xWriter.WriteU16(m_uPickUpSwap);
    // Pads the record to 8 bytes: 4 for the type, 2 for the flag and 2 zeros. Read expects the
    // same length.
    xWriter.WriteZeros(2);
}

bool GLYNT_InventoryChangeWeaponRecord::Read(Tevra_RecordReader& xReader)
{
    m_uType = xReader.ReadU32();
    m_uPickUpSwap = xReader.ReadU16();
    // The padding's value is ignored, but it has to be consumed or the remaining-bytes test below
    // would fail.
    xReader.ReadU16();
    // The flag travels in 16 bits, yet only 0 and 1 are accepted.
    if (!GLYNT_IsRealWeapon(m_uType) || m_uPickUpSwap > 1)
        xReader.Fail();
    return !xReader.Failed() && xReader.GetRemaining() == 0;
}

void GLYNT_InventoryPickupWeaponRecord::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU32(m_uType);
    xWriter.WriteU16(m_uRounds);
    xWriter.WriteZeros(2);
}

bool GLYNT_InventoryPickupWeaponRecord::Read(Tevra_RecordReader& xReader)
{
    m_uType = xReader.ReadU32();
    m_uRounds = xReader.ReadU16();
    // Steps over the two padding bytes that Write adds, so that nothing remains at the end.
    xReader.ReadU16();
    if (!GLYNT_IsRealWeapon(m_uType))
        xReader.Fail();
    return !xReader.Failed() && xReader.GetRemaining() == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The attack message
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_AttackMessage::GetPlainRecordSize(u32 eType)
{
    // A kind without records yields 0, which makes GetPlainSize come out as the 4-byte word alone.
    switch (eType)
    {
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS: return GLYNT_Attack_Hit::PLAIN_SIZE;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH: return GLYNT_Attack_Launch::PLAIN_SIZE;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID: return 4;
    default: return 0;
    }
}

u32 GLYNT_AttackMessage::GetRecordCount() const
{
    // Without appended records the attack count stands only in the word. Otherwise it doubles as
    // the record count, capped so that loops over the arrays stay inside them.
    if (m_xWord.GetAppendedDataType() == GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE)
        return 0;
    const u32 uCount = m_xWord.GetAttacksMade();
    return uCount < MAX_RECORDS ? uCount : MAX_RECORDS;
}

u32 GLYNT_AttackMessage::GetPlainSize() const
{
    // Three guid records, for example, take 4 + 3 * 4 = 16 bytes.
    return 4 + GetRecordCount() * GetPlainRecordSize(m_xWord.GetAppendedDataType());
}

bool GLYNT_AttackMessage::WritePlain(u8* pBuffer, u32 uSize) const
{
    Tevra_RecordWriter xWriter(pBuffer, uSize);
    m_xWord.Write(xWriter);
    const u32 uCount = GetRecordCount();
    for (u32 u = 0; u < uCount; ++u)
    {
        switch (m_xWord.GetAppendedDataType())
        {
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS: m_axHits[u].Write(xWriter); break;
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH: m_axLaunches[u].Write(xWriter); break;
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID: xWriter.WriteU32(m_auGuids[u]); break;
        default: break;
        }
    }
    // The buffer must be exactly GetPlainSize bytes; a larger one leaves bytes over and counts as
    // a failure.
    return !xWriter.Failed() && xWriter.GetRemaining() == 0;
}

bool GLYNT_AttackMessage::WriteCompressed(Tevra_BitPacker& xPacker, bool bIncludePositions)
{
    m_xWord.WriteCompressed(xPacker);
    const u32 uCount = GetRecordCount();
    for (u32 u = 0; u < uCount; ++u)
    {
        switch (m_xWord.GetAppendedDataType())
        {
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS: m_axHits[u].WriteCompressed(xPacker, bIncludePositions); break;
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH: m_axLaunches[u].WriteCompressed(xPacker); break;
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID: Tevra_MessageHeader::WriteGuid(xPacker, m_auGuids[u]); break;
        default: break;
        }
    }
    const u8* pData;
    u32 uLength;
    // Only the success of the packing matters here. The pointer and length are dropped, and a
    // caller that needs the bytes fetches them from the packer again.
    return xPacker.GetPackedData(&pData, &uLength);
}

u32 GLYNT_AttackMessage::GetCompressedSize(bool bIncludePositions)
{
    // Compressed records have no fixed size, so the length is found by packing into a scratch
    // buffer and rounding the bits up to bytes: 33 bits give (33 + 7) / 8 = 5. A result of 0 means
    // that the packing failed.
    Tevra_BitPacker xPacker(MAX_COMPRESSED_BYTES);
    if (!WriteCompressed(xPacker, bIncludePositions))
        return 0;
    return (xPacker.GetBitsPacked() + 7) / 8;
}

bool GLYNT_AttackMessage::ReadPlain(const u8* pData, u32 uSize)
{
    m_uDroppedHits = 0;
    Tevra_RecordReader xReader(pData, uSize);
    m_xWord.Read(xReader);
    if (xReader.Failed() || !m_xWord.IsValid())
        return false;
    const u32 uType = m_xWord.GetAppendedDataType();
    // Refused here because GetRecordCount would silently cap the number: a word claiming 12
    // attacks with 10 records attached would otherwise pass the size test. Messages without
    // records are exempt, as their attack count indexes nothing.
    if (uType != GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE && m_xWord.GetAttacksMade() > MAX_RECORDS)
        return false;
    // GetPlainSize works from the word just read, so this can only be tested after it. Two guid
    // records must come in exactly 12 bytes.
    if (uSize != GetPlainSize())
        return false;
    const u32 uCount = GetRecordCount();
    for (u32 u = 0; u < uCount; ++u)
    {
        switch (uType)
        {
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS:
            m_axHits[u].Read(xReader);
            if (!m_axHits[u].IsValid())
                return false;
            break;
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH:
            m_axLaunches[u].Read(xReader);
            if (!m_axLaunches[u].IsValid())
                return false;
            break;
        // Messages without appended data have a record count of 0 and never enter this loop, which
        // leaves the default to the guids.
        default: m_auGuids[u] = xReader.ReadU32(); break;
        }
    }
    return !xReader.Failed() && xReader.GetRemaining() == 0;
}

bool GLYNT_AttackMessage::ReadCompressed(const u8* pData, u32 uSize)
{
    m_uDroppedHits = 0;
    Tevra_BitUnpacker xUnpacker(pData, uSize);
    if (!m_xWord.ReadCompressed(xUnpacker))
        return false;
    const u32 uType = m_xWord.GetAppendedDataType();
    if (uType != GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE && m_xWord.GetAttacksMade() > MAX_RECORDS)
        return false;
    const u32 uCount = GetRecordCount();
    // Counts the hits kept so far and is also the slot the next hit is read into.
    u32 uKept = 0;
    for (u32 u = 0; u < uCount; ++u)
    {
        switch (uType)
        {
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS:
        {
            // A dropped hit does not advance uKept, so the next record overwrites it and the kept
            // hits stay together at the front. If the second of three is dropped, slots 0 and 1
            // hold the first and third and m_uDroppedHits is 1. The word still says three attacks,
            // so whoever walks the hits must subtract the dropped ones.
            const GLYNT_Attack_Hit::eReadResult eResult = m_axHits[uKept].ReadCompressed(xUnpacker);
            // The validity test applies to dropped hits as well; one bad record refuses the whole
            // message.
            if (eResult == GLYNT_Attack_Hit::READ_MALFORMED || !m_axHits[uKept].IsValid())
                return false;
            if (eResult == GLYNT_Attack_Hit::READ_OK)
                ++uKept;
            else
                ++m_uDroppedHits;
            break;
        }
        case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH:
            if (!m_axLaunches[u].ReadCompressed(xUnpacker) || !m_axLaunches[u].IsValid())
                return false;
            break;
        default:
            if (!Tevra_MessageHeader::ReadGuid(xUnpacker, m_auGuids[u]))
                return false;
            break;
        }
    }
    // Only the padding of the last byte may be left.
    return !xUnpacker.Failed() && xUnpacker.GetNumBitsRemaining() < 8;
}

bool GLYNT_AttackMessage::ReadMessage(const Tevra_Message& xMessage, Tevra_Guid uOwner, bool bCompressed,
                                      GLYNT_AttackMessage& rxOut)
{
    if (xMessage.GetMessageId() != GLYNT_MSG_INVENTORY_ATTACK_MESSAGE)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Wrong Message ID.");
    // The attack message is the firer's own claim: only the machine that owns the firer may make it.
    if (!Tevra_Network_SenderCheck::Check(xMessage, uOwner))
        return false;
    // The id and the sender have been settled by now, so no payload byte is decoded for a message
    // that fails either test. The caller must know which form was sent, as bCompressed alone picks
    // the decoder.
    if (xMessage.GetDataSize() == 0 || !xMessage.GetConstData())
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Empty message.");
    const u8* pData = static_cast<const u8*>(xMessage.GetConstData());
    const bool bRead = bCompressed ? rxOut.ReadCompressed(pData, xMessage.GetDataSize())
                                   : rxOut.ReadPlain(pData, xMessage.GetDataSize());
    if (!bRead)
        return Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid attack message.");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The attack buffer
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_AttackMessage& GLYNT_Inventory_Messages::GetBuffer()
{
    return s_xMessageData;
}

void GLYNT_Inventory_Messages::ClearBuffer()
{
    // Zeroing the two counters is enough: BufferAttack overwrites the whole word on the next first
    // attack, and records beyond the attack count are not written out.
    s_xMessageData.m_xWord.SetRoundsUsed(0);
    s_xMessageData.m_xWord.SetAttacksMade(0);
}

void GLYNT_Inventory_Messages::BufferAttack(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                                            Tevra_Guid uTarget, bool bCountRound)
{
    if (!TEVRA_VERIFY(xAttack.GetAttacksMade() > 0, "sanity check"))
        return;
    GLYNT_Attack_Data& rxWord = s_xMessageData.m_xWord;
    if (rxWord.GetAttacksMade() == 0)
    {
        // The first attack supplies the weapon, the fire kind and the data type for the whole
        // message. Its counters are zeroed because the sums further down add them for every
        // attack, the first included; without this a single attack would count as two.
        rxWord = xAttack;
        rxWord.SetRoundsUsed(0);
        rxWord.SetAttacksMade(0);
        // Asked for only on the first attack, so the message carries the count as it stood then.
        // It is clamped to the largest value the bit field can hold.
        const u32 uAmmo = xOwner.GetAmmoCountForAttack(xAttack);
        const u32 uLimit = (1u << GLYNT_Attack_Data::uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT) - 1;
        rxWord.SetAmmoCount(uAmmo < uLimit ? uAmmo : uLimit);
    }
    else
    {
        // One message describes one weapon's use in a frame; the first attack's kind stands.
        if (!TEVRA_VERIFY(rxWord.GetAppendedDataType() == xAttack.GetAppendedDataType(),
                          "Changing attack data type mid-update. Bad things are going to happen.") ||
            !TEVRA_VERIFY(rxWord.GetWeaponUsed() == xAttack.GetWeaponUsed(),
                          "More than one weapon used in one frame, the attack message isn't designed to cope with "
                          "this.") ||
            !TEVRA_VERIFY(rxWord.IsDelayBetweenShots() == xAttack.IsDelayBetweenShots(),
                          "Varying burst fire used in one frame, the attack message isn't designed to cope with "
                          "this.") ||
            !TEVRA_VERIFY(rxWord.IsPrimaryFire() == xAttack.IsPrimaryFire(),
                          "more than one type of primary/secondary fire used in one frame, the attack message "
                          "isn't designed to cope with this."))
            return;
    }
    // Several hits can belong to one round. With the flag set on the first only, eight hits of one
    // shot add eight attacks but spend its rounds once.
    if (bCountRound)
    {
        const u32 uRounds = rxWord.GetRoundsUsed() + xAttack.GetRoundsUsed();
        // The sum stops at 15, so 14 + 3 is stored as 15.
        rxWord.SetRoundsUsed(uRounds < 16 ? uRounds : 15);
        // The notice goes out while buffering, once per call that counts its round, and only on a
        // running server.
        if (s_pfnAttackNotice && Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer())
            s_pfnAttackNotice(xOwner.GetOwnerGuid(), uTarget);
    }
    const u32 uAttacks = rxWord.GetAttacksMade() + xAttack.GetAttacksMade();
    rxWord.SetAttacksMade(uAttacks < 16 ? uAttacks : 15);
}

void GLYNT_Inventory_Messages::BufferHit(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                                         const GLYNT_Attack_Hit& xHit, Tevra_Guid uTarget, bool bFirst)
{
    // The attack count picks the record slot, so a call that added two attacks with one hit would
    // leave a slot holding old data.
    if (!TEVRA_VERIFY(xAttack.GetAttacksMade() == 1, "Expected to have one attack in a single buffering call."))
        return;
    const u32 uIndex = s_xMessageData.m_xWord.GetAttacksMade();
    // With all slots taken the hit is dropped entirely: neither its attack nor its round is
    // counted.
    if (uIndex >= GLYNT_AttackMessage::MAX_RECORDS)
        return;
    // Stored before BufferAttack, which raises the count that chose the slot. If BufferAttack
    // refuses the attack the count stays put, so this record is not sent and the next one
    // overwrites it.
    s_xMessageData.m_axHits[uIndex] = xHit;
    BufferAttack(xOwner, xAttack, uTarget, bFirst);
}

void GLYNT_Inventory_Messages::BufferLaunch(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                                            const GLYNT_Attack_Launch& xLaunch, Tevra_Guid uTarget)
{
    if (!TEVRA_VERIFY(xAttack.GetAttacksMade() == 1, "Expected to have one attack in a single buffering call."))
        return;
    const u32 uIndex = s_xMessageData.m_xWord.GetAttacksMade();
    if (uIndex >= GLYNT_AttackMessage::MAX_RECORDS)
        return;
    s_xMessageData.m_axLaunches[uIndex] = xLaunch;
    // A launch has no counterpart to BufferHit's bFirst: each one counts its rounds.
    BufferAttack(xOwner, xAttack, uTarget, true);
}

void GLYNT_Inventory_Messages::BufferGuid(const GLYNT_Attack_Owner& xOwner, const GLYNT_Attack_Data& xAttack,
                                          Tevra_Guid uGuid, Tevra_Guid uTarget)
{
    // A syringe step may carry several attacks in one record.
    if (!TEVRA_VERIFY(xAttack.GetAttacksMade() == 1 || !xAttack.IsPrimaryFire(),
                      "Expected to have one attack in a single buffering call."))
        return;
    const u32 uIndex = s_xMessageData.m_xWord.GetAttacksMade();
    if (uIndex >= GLYNT_AttackMessage::MAX_RECORDS)
        return;
    // As with hits, the slot must be filled before BufferAttack moves the attack count on.
    s_xMessageData.m_auGuids[uIndex] = uGuid;
    BufferAttack(xOwner, xAttack, uTarget, true);
}

void GLYNT_Inventory_Messages::SendAttackMessage(GLYNT_Attack_Owner& xOwner)
{
    GLYNT_AttackMessage& rxData = s_xMessageData;
    // With nothing buffered the owner gets no OnAttackSent call either, so that call marks a real
    // attack.
    if (rxData.m_xWord.GetAttacksMade() == 0)
        return;
    const Tevra_Guid uOwner = xOwner.GetOwnerGuid();
    // Sized by the hit record, so no other record kind may have a larger plain size than a hit.
    u8 auPlain[4 + GLYNT_AttackMessage::MAX_RECORDS * GLYNT_Attack_Hit::PLAIN_SIZE];
    const u32 uPlainSize = rxData.GetPlainSize();
    // The plain form is needed even with compression on, because the local hook is given these
    // bytes; with compression off they are also what gets sent.
    rxData.WritePlain(auPlain, uPlainSize);

    // A player's own shots are shown here at once, before the server hears of them.
    if (IsPlayerGuid(uOwner) && s_pfnLocalEffects)
    {
        Tevra_Message xLocal;
        // The hook receives the plain form whatever the compression setting, so it must decode the
        // message as plain. The owner stands as both sender and receiver.
        xLocal.Describe(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, 0, uOwner, uOwner, 0.0f, auPlain, uPlainSize, false);
        s_pfnLocalEffects(xLocal);
    }

    if (Tevra_Network::IsNetworkInitialised())
    {
        const u8* pData = auPlain;
        u32 uSize = uPlainSize;
        bool bGuaranteed = false;
        // Declared outside the compression branch because pData may point into its storage, which
        // has to live until the bytes are copied into the message.
        Tevra_BitPacker xPacker(MAX_COMPRESSED_BYTES);
        bool bReady = true;
        if (GLYNT_Message_Compression::IsEnabled())
        {
            // If packing fails no message is created, and the attacks are not retried, since the
            // buffer is cleared at the end regardless.
            bReady = rxData.WriteCompressed(xPacker, true) && xPacker.GetPackedData(&pData, &uSize);
            const u32 uType = rxData.m_xWord.GetAppendedDataType();
            // Launches and guid records are marked guaranteed; hits are not, and neither is
            // anything sent in plain form.
            bGuaranteed = uType == GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH || uType == GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID;
        }
        Tevra_Message* pxMessage =
            bReady ? Tevra_Network::CreateMessage(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, uSize, 0) : nullptr;
        if (pxMessage)
        {
            u8* pOut = static_cast<u8*>(pxMessage->GetData());
            for (u32 u = 0; u < uSize; ++u)
                pOut[u] = pData[u];
            pxMessage->SetTo(uOwner);
            pxMessage->SetFrom(uOwner);
            pxMessage->SetGuaranteed(bGuaranteed);
            Tevra_Network::SendToServer(pxMessage, true, true);
        }
    }
    // Reached without a network too, so the owner learns of its attack in every case where
    // something was buffered. The clearing comes last and keeps these attacks out of the next
    // message.
    xOwner.OnAttackSent();
    ClearBuffer();
}

void GLYNT_Inventory_Messages::SetLocalEffectsHook(LocalEffectsHook pfnHook)
{
    // There is one slot for the hook: a new one replaces the old, and null switches the local
    // display off.
    s_pfnLocalEffects = pfnHook;
}

void GLYNT_Inventory_Messages::SetAttackNoticeHook(AttackNoticeHook pfnHook)
{
    s_pfnAttackNotice = pfnHook;
}

// ---------------------------------------------------------------------------------------------------------------
// The inventory snapshot
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Shares a byte with the number of special items, which therefore has to stay below 128.
constexpr u8 WIDE_ROUNDS_FLAG = 0x80;
} // namespace

bool GLYNT_InventorySnapshot::NeedsWideRounds() const
{
    // The second bound protects the array, because GetSize may be called before Write has checked
    // the counts. A single weapon with more than 255 rounds widens the fields of every weapon in
    // the snapshot.
    for (u32 u = 0; u < m_uNumWeapons && u < GLYNT_NUM_REAL_WEAPONS; ++u)
        if (m_axWeapons[u].m_uPrimaryLoaded > 0xFF || m_axWeapons[u].m_uSecondaryLoaded > 0xFF)
            return true;
    return false;
}

u32 GLYNT_InventorySnapshot::GetSize() const
{
    const u32 uRoundBytes = NeedsWideRounds() ? 2 : 1;
    // Two weapons, three ammunition types and one special item take 4 + 4 * 2 + 3 * 3 + 2 = 23
    // bytes with narrow rounds, and 4 + 6 * 2 + 3 * 3 + 2 = 27 with wide ones.
    return 4 + (2 + 2 * uRoundBytes) * m_uNumWeapons + 3 * m_uNumAmmos + 2 * m_uNumSpecialItems;
}

bool GLYNT_InventorySnapshot::Write(u8* pBuffer, u32 uSize) const
{
    // The counts are tested first, as the loops below index the arrays with them and the header
    // stores each in a byte.
    if (!TEVRA_VERIFY(m_uNumWeapons <= static_cast<u32>(GLYNT_NUM_REAL_WEAPONS) && m_uNumAmmos <= GLYNT_NUM_AMMOS &&
                          m_uNumSpecialItems <= GLYNT_NUM_SPECIALITEMS,
                      "overflow.") ||
        !TEVRA_VERIFY(uSize == GetSize(), "Error calculating the message size."))
        return false;
    const bool bWide = NeedsWideRounds();
    Tevra_RecordWriter xWriter(pBuffer, uSize);
    xWriter.WriteU8(m_uCurrentWeapon);
    xWriter.WriteU8(static_cast<u8>(m_uNumWeapons));
    xWriter.WriteU8(static_cast<u8>(m_uNumAmmos));
    xWriter.WriteU8(static_cast<u8>(m_uNumSpecialItems | (bWide ? WIDE_ROUNDS_FLAG : 0)));
    // The data is laid out field by field, not weapon by weapon: all types, then all held counts,
    // then the rounds. Read has to follow the same order.
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        xWriter.WriteU8(m_axWeapons[u].m_uType);
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        xWriter.WriteU8(m_axWeapons[u].m_uHeld);
    auto WriteRounds = [&](u16 uRounds) {
        if (bWide)
            xWriter.WriteU16(uRounds);
        else
            xWriter.WriteU8(static_cast<u8>(uRounds));
    };
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        WriteRounds(m_axWeapons[u].m_uPrimaryLoaded);
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        WriteRounds(m_axWeapons[u].m_uSecondaryLoaded);
    for (u32 u = 0; u < m_uNumAmmos; ++u)
        xWriter.WriteU8(m_axAmmos[u].m_uType);
    for (u32 u = 0; u < m_uNumAmmos; ++u)
        xWriter.WriteU16(m_axAmmos[u].m_uCount);
    if (m_uNumSpecialItems)
    {
        // One index and count pair is written, with index 0, while GetSize allows two bytes per
        // counted item. The sizes therefore agree only for a count of 0 or 1, and the final check
        // fails for more.
        xWriter.WriteU8(0);
        xWriter.WriteU8(m_uSpecialItemCount);
    }
    return TEVRA_VERIFY(!xWriter.Failed() && xWriter.GetRemaining() == 0, "Error calculating the message size.");
}

u32 GLYNT_InventorySnapshot::GetMaxLoaded(u32 uType)
{
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(static_cast<s32>(uType));
    if (!pxProperties || !pxProperties->m_pxFireProperties)
        return 1;
    const u32 uMagazine = pxProperties->m_pxFireProperties->m_uMagazineSize;
    // At least 1, so a weapon with no fire properties or a magazine size of 0 may still report one
    // round loaded; a magazine of 30 gives 30.
    return uMagazine > 1 ? uMagazine : 1;
}

bool GLYNT_InventorySnapshot::Read(const u8* pData, u32 uSize)
{
    Tevra_RecordReader xReader(pData, uSize);
    m_uCurrentWeapon = xReader.ReadU8();
    m_uNumWeapons = xReader.ReadU8();
    m_uNumAmmos = xReader.ReadU8();
    const u8 uSpecialByte = xReader.ReadU8();
    // A byte of 0x81 means one special item and wide rounds.
    m_uNumSpecialItems = uSpecialByte & ~WIDE_ROUNDS_FLAG;
    const bool bWide = (uSpecialByte & WIDE_ROUNDS_FLAG) != 0;
    // The counts must be checked before the loops below write into the fixed arrays. The current
    // weapon may equal GLYNT_NUM_REAL_WEAPONS, one past the last type, which the weapon entries
    // themselves may not.
    if (xReader.Failed() || m_uCurrentWeapon > GLYNT_NUM_REAL_WEAPONS ||
        m_uNumWeapons > static_cast<u32>(GLYNT_NUM_REAL_WEAPONS) || m_uNumAmmos > GLYNT_NUM_AMMOS ||
        m_uNumSpecialItems > GLYNT_NUM_SPECIALITEMS)
        return false;
    const u32 uRoundBytes = bWide ? 2 : 1;
    // The same sum as GetSize, but the width comes from the flag, because the rounds that
    // NeedsWideRounds looks at have not been read yet.
    if (uSize != 4 + (2 + 2 * uRoundBytes) * m_uNumWeapons + 3 * m_uNumAmmos + 2 * m_uNumSpecialItems)
        return false;

    for (u32 u = 0; u < m_uNumWeapons; ++u)
        m_axWeapons[u].m_uType = xReader.ReadU8();
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        m_axWeapons[u].m_uHeld = xReader.ReadU8();
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        m_axWeapons[u].m_uPrimaryLoaded = bWide ? xReader.ReadU16() : xReader.ReadU8();
    for (u32 u = 0; u < m_uNumWeapons; ++u)
        m_axWeapons[u].m_uSecondaryLoaded = bWide ? xReader.ReadU16() : xReader.ReadU8();
    for (u32 u = 0; u < m_uNumAmmos; ++u)
        m_axAmmos[u].m_uType = xReader.ReadU8();
    for (u32 u = 0; u < m_uNumAmmos; ++u)
        m_axAmmos[u].m_uCount = xReader.ReadU16();
    // Reset first, so a snapshot object that is reused does not keep an earlier count when the
    // message has no special item.
    m_uSpecialItemCount = 0;
    if (m_uNumSpecialItems)
    {
        const u8 uIndex = xReader.ReadU8();
        m_uSpecialItemCount = xReader.ReadU8();
        if (uIndex != 0 || m_uSpecialItemCount > GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_SPECIAL, 0))
            return false;
    }
    if (xReader.Failed() || xReader.GetRemaining() != 0)
        return false;

    // Types in rising order (each at most once), counts within what an inventory may hold.
    for (u32 u = 0; u < m_uNumWeapons; ++u)
    {
        const Weapon& rxWeapon = m_axWeapons[u];
        // Comparing with the previous entry is enough to rule out duplicates: types 3, 7, 7 fail
        // at the third. The range test comes first, so the limits below are looked up only for
        // real types.
        if (rxWeapon.m_uType >= GLYNT_NUM_REAL_WEAPONS || (u > 0 && rxWeapon.m_uType <= m_axWeapons[u - 1].m_uType))
            return false;
        // Both loaded counts are held to the same limit, the one GetMaxLoaded gives for the type.
        if (rxWeapon.m_uHeld > GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, rxWeapon.m_uType) ||
            rxWeapon.m_uPrimaryLoaded > GetMaxLoaded(rxWeapon.m_uType) ||
            rxWeapon.m_uSecondaryLoaded > GetMaxLoaded(rxWeapon.m_uType))
            return false;
    }
    for (u32 u = 0; u < m_uNumAmmos; ++u)
    {
        const Ammo& rxAmmo = m_axAmmos[u];
        // The order matters here as well: the type is known to be in range before its maximum is
        // looked up.
        if (rxAmmo.m_uType >= GLYNT_NUM_AMMOS || (u > 0 && rxAmmo.m_uType <= m_axAmmos[u - 1].m_uType) ||
            rxAmmo.m_uCount > GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, rxAmmo.m_uType))
            return false;
    }
    return true;
}
