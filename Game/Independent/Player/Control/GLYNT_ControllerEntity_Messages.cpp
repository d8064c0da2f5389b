/*
 * Packs the spawn and breath records into fixed byte layouts and builds messages around them. A
 * spawn takes two steps: SetSpawnHeader fills in position, orientation and flags, then
 * CreateSpawnMessage stamps the snapshot size and lays the snapshot behind the header. Breath
 * takes one call, in which SendBreathUpdate lets ShouldSendBreath hold back small changes. The
 * last value sent is kept by the caller, not here. A Write and its Read must agree on field order
 * and widths, since nothing in the bytes identifies a field.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Status.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Messages.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_NetworkFPSPlayer.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void GLYNT_SpawnHeader::Write(Tevra_RecordWriter& rxWriter) const
{
    // Seven floats and two 16-bit values make 28 + 4 = 32 bytes, which must stay equal to SIZE
    // because the snapshot is copied in at that offset.
    rxWriter.WriteF32(xPosition.x);
    rxWriter.WriteF32(xPosition.y);
    rxWriter.WriteF32(xPosition.z);
    rxWriter.WriteF32(xOrientation.x);
    rxWriter.WriteF32(xOrientation.y);
    rxWriter.WriteF32(xOrientation.z);
    rxWriter.WriteF32(xOrientation.w);
    rxWriter.WriteU16(uSnapshotSize);
    rxWriter.WriteU16(uFlags);
}

bool GLYNT_SpawnHeader::Read(Tevra_RecordReader& rxReader)
{
    xPosition.x = rxReader.ReadF32();
    xPosition.y = rxReader.ReadF32();
    xPosition.z = rxReader.ReadF32();
    xOrientation.x = rxReader.ReadF32();
    xOrientation.y = rxReader.ReadF32();
    xOrientation.z = rxReader.ReadF32();
    xOrientation.w = rxReader.ReadF32();
    uSnapshotSize = rxReader.ReadU16();
    uFlags = rxReader.ReadU16();
    // Failure is checked once, after all the reads, so on false the fields may hold values that
    // were never in the data and must not be used.
    return !rxReader.Failed();
}

void GLYNT_BreathRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(fBreath);
    rxWriter.WriteU8(bSwimming ? 1 : 0);
    // One byte and one 16-bit zero fill the three padding bytes, so the record is a full 8 bytes
    // with no leftover memory in it.
    rxWriter.WriteU8(0);
    rxWriter.WriteU16(0);
}

bool GLYNT_BreathRecord::Read(Tevra_RecordReader& rxReader)
{
    fBreath = rxReader.ReadF32();
    bSwimming = rxReader.ReadU8() != 0;
    rxReader.Skip(3);
    // A NaN or infinite breath is rejected along with short data, so a caller that gets true can
    // compare and scale the value.
    return !rxReader.Failed() && std::isfinite(fBreath);
}

void GLYNT_ControllerEntity_Messages::SetSpawnHeader(GLYNT_SpawnHeader& rxHeader, const Tevra_Vector_3& xPosition,
                                                     const Tevra_Quat& xOrientation, s32 iPosture, bool bNightVision)
{
    // Posture has only the two low bits: a 4 would land on NIGHT_VISION_BIT and switch night
    // vision on, so it is replaced before packing.
    if (!TEVRA_VERIFY(iPosture >= 0 && iPosture < 4, "Not enough bits allocated to store posture"))
        iPosture = 0;
    rxHeader.xPosition = xPosition;
    rxHeader.xOrientation = xOrientation;
    rxHeader.uSnapshotSize = 0;
    // Posture 1 with night vision gives 1 | 4 = 5; GetPosture masks that back to 1 and
    // GetNightVision finds bit 2 set.
    rxHeader.uFlags = static_cast<u16>(iPosture | (bNightVision ? GLYNT_SpawnHeader::NIGHT_VISION_BIT : 0));
}

Tevra_Message* GLYNT_ControllerEntity_Messages::CreateSpawnMessage(GLYNT_SpawnHeader& rxHeader, const u8* pucSnapshot,
                                                                   u32 uSnapshotSize, Tevra_Guid uPlayer,
                                                                   u16 uMessageId, Tevra_Guid uTo, bool bGuaranteed)
{
    // A null snapshot is accepted only with size 0. The upper limit also keeps the size well
    // within the u16 header field.
    if (!TEVRA_VERIFY(uSnapshotSize <= MAX_SNAPSHOT_BYTES && (pucSnapshot || uSnapshotSize == 0),
                      "invalid message size."))
        return nullptr;
    // This writes to the caller's header, and must come before rxHeader.Write or the receiver
    // would read a stale size.
    rxHeader.uSnapshotSize = static_cast<u16>(uSnapshotSize);
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, GLYNT_SpawnHeader::SIZE + uSnapshotSize, 0);
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create spawn message"))
        return nullptr;
    u8* pucData = static_cast<u8*>(pxMessage->GetData());
    // The writer is limited to the header's 32 bytes; the snapshot goes in separately behind it.
    Tevra_RecordWriter xWriter(pucData, GLYNT_SpawnHeader::SIZE);
    rxHeader.Write(xWriter);
    // Skipped for an empty snapshot, because memcpy must not be given a null source even for zero
    // bytes.
    if (uSnapshotSize)
        std::memcpy(pucData + GLYNT_SpawnHeader::SIZE, pucSnapshot, uSnapshotSize);
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uPlayer);
    if (bGuaranteed)
        pxMessage->SetGuaranteed(true);
    return pxMessage;
}

bool GLYNT_ControllerEntity_Messages::ShouldSendBreath(f32 fValue, f32 fLastSent)
{
    // An unchanged value stops here, otherwise a breath resting at exactly 1 or 3 would pass the
    // whole-number test and be sent on every call.
    if (fValue == fLastSent)
        return false;
    // Whole values skip the threshold so the ends of the scale arrive exactly: after 2.99, a 3.0
    // is sent though it differs by only 0.01, while 2.985 is held back.
    const bool bWhole = fValue == 0.0f || fValue == 1.0f || fValue == 2.0f || fValue == 3.0f;
    return bWhole || std::fabs(fValue - fLastSent) >= 0.02f;
}

bool GLYNT_ControllerEntity_Messages::SendBreathUpdate(Tevra_Guid uPlayer, f32 fBreath, bool bWalking, f32& rfLastSent)
{
    // For a breath of 0 to 1, swimming covers 0 to 1 and walking 2 to 3. A half-full breath goes
    // out as 0.5 or 2.5, so switching between the two is far above the 0.02 threshold.
    const f32 fValue = bWalking ? fBreath + 2.0f : fBreath;
    if (!ShouldSendBreath(fValue, rfLastSent))
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PLAYER_BREATH, GLYNT_BreathRecord::SIZE, 0);
    if (!pxMessage)
        return false;
    GLYNT_BreathRecord xRecord;
    xRecord.fBreath = fValue;
    xRecord.bSwimming = !bWalking;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_BreathRecord::SIZE);
    xRecord.Write(xWriter);
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(uPlayer);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    // Updated only once a message has gone out, so a failed creation is tried again on the next
    // call. Comparing with the last sent value also lets slow drift add up until it reaches the
    // threshold.
    rfLastSent = fValue;
    return true;
}
