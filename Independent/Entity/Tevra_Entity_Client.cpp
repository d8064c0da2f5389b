/*
 * Ties a client half's lifetime to the entity system: both constructors enter it through Register,
 * and the destructor takes it out again. Destroy and the destructor each note the GUID while an
 * external network is active, so it is held back from the moment of destruction.
 */
#include "Independent/Entity/Tevra_Entity_Client.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Network.h"

Tevra_Entity_Client::Tevra_Entity_Client()
{
    Register();
}

Tevra_Entity_Client::Tevra_Entity_Client(Tevra_Guid uGuid)
{
    TEVRA_ASSERT(uGuid != TEVRA_GUID_UNREGISTERED, "client entity constructed with an unregistered GUID");
    // The GUID must be in place before Register, which enters the half under it.
    m_uGuid = uGuid;
    Register();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Client::Register
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Client::Register()
{
    // The extension is set first, so the half already has it when the entity system can find it.
    SetExtension(Tevra_Project_Entity::CreateClientExtension(GetClassification()));
    Tevra_Entity_System::RegisterClientGuid(this);
    Tevra_Entity_System::AddClientEntity(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Client::~Tevra_Entity_Client
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Client::~Tevra_Entity_Client()
{
    Tevra_Entity_System::RemoveClientEntity(this);
    Tevra_NetMsg_System::ForgetGuid(GetGuid());
    // A half deleted without a Destroy call has its GUID noted only here.
    if (Tevra_Network::IsExternalNetworkActive())
        Tevra_Entity_System::RememberDestroyedGuid(GetGuid());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Client::Destroy
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Client::Destroy()
{
    // The object must outlive the base call, as its GUID is read afterwards.
    Tevra_Entity::Destroy();
    if (Tevra_Network::IsExternalNetworkActive())
        Tevra_Entity_System::RememberDestroyedGuid(GetGuid());
}
