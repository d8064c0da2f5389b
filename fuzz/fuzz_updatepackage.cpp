// A client receiving entity update packages: any bytes as the data of TEVRA_MSG_CLIENTUPDATE_PACKAGE from its host.
// The layouts below cover every field type; two client halves take their records. A package that is cut short,
// names a field past its layout, a layout nobody knows or holds a value cut short must be refused with a report:
// no read past the bytes, no write outside a record, no assertion (a peer must not be able to raise one), no
// message left out of the pool, and every record handed over of its layout's size.
//
// Seeds (fuzz/corpus/updatepackage): packages a host's update packages wrote for these layouts: full updates, deltas,
// time offsets, the short player GUIDs and both entry headers.

#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr u16 PLAYER_CLASS = 0x8001;
constexpr u16 EVERY_TYPE_CLASS = 0x8005;
constexpr u32 PLAYER_RECORD_BYTES = 28;
constexpr u32 EVERY_TYPE_RECORD_BYTES = 112;

// A player's record (position, yaw, health, posture) and one of every field type.
bool RegisterLayout(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE && uMessageId != TEVRA_MSG_PICKUP_CLIENTUPDATE)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    if (uClassification == PLAYER_CLASS)
    {
        pxLayout->BeginRegistration(uMessageId, uClassification, 5, PLAYER_RECORD_BYTES);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
        pxLayout->RegisterField(Tevra_FieldType_CompressedPosition, 4, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 16, 32, 12, -3.1415927f, 3.1415927f,
                                               1, Tevra_Threshold_Magnitude, 0.0017453292f);
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 20, 32, 7, 0.0f, 1.0f, 1,
                                               Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 24, 32, 2, 1, Tevra_Threshold_AnyChange);
    }
    else if (uClassification == EVERY_TYPE_CLASS)
    {
        pxLayout->BeginRegistration(uMessageId, uClassification, 15, EVERY_TYPE_RECORD_BYTES);
        pxLayout->RegisterField(Tevra_FieldType_uchar, 0, 8, 2, Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterField(Tevra_FieldType_short, 2, 16, 1, Tevra_Threshold_NotEqual, 0.0f);
        pxLayout->RegisterField(Tevra_FieldType_int, 4, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterField(Tevra_FieldType_float, 8, 32, 1, Tevra_Threshold_Magnitude, 0.5f);
        pxLayout->RegisterField(Tevra_FieldType_Vector_3, 12, 96, 1, Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterField(Tevra_FieldType_Euler_3, 24, 96, 1, Tevra_Threshold_Magnitude, 0.1f);
        pxLayout->RegisterField(Tevra_FieldType_Quat, 36, 128, 1, Tevra_Threshold_AnyChange, 0.5f);
        pxLayout->RegisterField(Tevra_FieldType_UprightQuat, 52, 128, 1, Tevra_Threshold_Magnitude, 0.001f);
        pxLayout->RegisterField(Tevra_FieldType_CompressedPosition, 68, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
        pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 80, 32, 31, -1.0f, 1.0f, 1,
                                               Tevra_Threshold_AnyChange, 0.0f);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 84, 32, 32, 1, Tevra_Threshold_AnyChange);
        pxLayout->RegisterBitsField(Tevra_FieldType_int_bits, 88, 32, 13, 1, Tevra_Threshold_AnyChange);
        pxLayout->RegisterField(Tevra_FieldType_CompressedQuat, 92, 128, 1, Tevra_Threshold_Magnitude, 0.001f);
        pxLayout->RegisterField(Tevra_FieldType_uint, 108, 32, 1, Tevra_Threshold_ConstantValue, 0.0f);
    }
    else
    {
        TEVRA_DELETE(pxLayout);
        return false;
    }
    pxLayout->EndRegistration();
    return true;
}

// A client half that checks every record it is handed.
class RecordTaker : public Tevra_Entity_Renderable
{
public:
    void Render() override {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (pxMessage->GetMessageId() != TEVRA_MSG_CLIENTUPDATE && pxMessage->GetMessageId() != TEVRA_MSG_PICKUP_CLIENTUPDATE)
            return Tevra_Entity_Renderable::HandleMessage(pxMessage);
        const Tevra_NetMsg* pxLayout =
            Tevra_NetMsg::FindNetMsgObject(pxMessage->GetMessageId(), pxMessage->GetClassification());
        if (!pxLayout || pxMessage->GetDataSize() != pxLayout->GetDataSize() || !pxMessage->GetConstData())
            std::abort();
        return true;
    }
};

// Records for entities without a client half are taken here (the game would build the half).
bool TakeUntargeted(Tevra_Message*)
{
    return true;
}

Tevra_Assert::eChoice AbortOnAssertion(const Tevra_Assert::Report&, void*)
{
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Timers::Initialise();
    Tevra_Entity_System::Init();
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnRegisterUpdateMessage = &RegisterLayout;
    xHooks.pfnHandleUntargetedMessage = &TakeUntargeted;
    Tevra_Project_Entity::SetHooks(xHooks);
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(PLAYER_CLASS);

    static NullNetworkTransport s_xTransport;
    Tevra_Network::SetTransport(&s_xTransport);
    Tevra_Network::Start(true, false, nullptr, NullNetworkHandler, 1, 8, 4, "127.0.0.1");
    static RecordTaker* s_apxTakers[3] = {}; // held for the life of the process
    const Tevra_Guid auGuids[3] = {1000u, 1001u, 200000u};
    for (u32 u = 0; u < 3; ++u)
    {
        Tevra_Entity_System::SetPendingClientGuid(auGuids[u]);
        s_apxTakers[u] = TEVRA_NEW RecordTaker();
    }
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    // From here on an assertion is a fault: the packages are another machine's and must only be reported. What the
    // process still holds at exit is not this target's concern.
    Tevra_Assert::SetReportHook(&AbortOnAssertion, nullptr);
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    const u32 uLength = static_cast<u32>(uSize < 2048 ? uSize : 2048);
    Tevra_NetMsg_System::ProcessPacketOnClient(uLength ? puData : nullptr, uLength, 1.0f);
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    // Each input starts from no records.
    Tevra_NetMsg_System::Reset();
    return 0;
}
