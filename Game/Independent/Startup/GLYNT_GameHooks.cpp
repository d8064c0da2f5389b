/*
 * Joins the engine to the game, and the game's modules to each other, by handing over function
 * pointers. Install fills one Tevra_GameHooks record, gives it to the engine in a single call,
 * then sets the hooks between game modules and runs the smaller installers. Remove gives the
 * engine a default record and takes the game-side hooks out again. The small functions at the top
 * are adapters that fit a hook's signature and forward to the module that does the work. No state
 * is kept here; what is installed lives in the modules that receive it.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"

#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Game/Independent/Animation/GLYNT_Project_Hierarchy.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Game/Independent/Player/Control/GLYNT_Explosion_GameWorld.h"
#include "Game/Independent/Damage/GLYNT_Bullet_Hit.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/DamageRules/GLYNT_BulletHitHook.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Players.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Ragdolls.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Sounds.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Hazards.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_MessageBoxes.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Missions.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Scoring.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Use.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Voice.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Selectors.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Voting.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_Factory.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Player/Server/GLYNT_Projectile_GameHooks.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/Tevra_Project_CommandConsole.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Multiplayer/GLYNT_Project_Chat.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Game/Independent/Sound/GLYNT_Project_Sound.h"
#include "Independent/Sound/Tevra_ShapeSound_System.h"
#include "Game/Independent/SpecialFX/GLYNT_3dDecal_Templates.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Game/Independent/SpecialFX/GLYNT_Beam_Templates.h"
#include "Game/Independent/SpecialFX/GLYNT_Decal_System.h"
#include "Game/Independent/SpecialFX/GLYNT_Fragment_Pieces.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_HeatHaze.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Game/Independent/Platform/GLYNT_PlatformInput.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/Startup/Tevra_GameHooks.h"

namespace
{
// The console's "Quit": the game ends its connection to leave the program, and the flow sees the request.
bool QuitFromConsole()
{
    // The connection ends first, with quit-to-OS as its reason, and the request is raised after
    // it. Neither call is followed by an exit here: control goes back to the console.
    GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS);
    GLYNT_Core::SetQuitRequest();
    return true;
}

// The project's side of the engine's date and time texts: no day or month names, the 12-hour time and the
// day/month/year date.
const char16_t* NoName(u32)
{
    // The literal has static storage, so the pointer stays valid after the return. The index is
    // ignored, which lets one function fill three entries of xTime.
    return u"";
}

// Fills both format entries of xTime, so changing the number here changes the time format and the
// date format together.
u32 FormatOne()
{
    return 1;
}

// The effect messages the host relays to this machine's client.
bool HandleEffectMessage(Tevra_Message* pxMessage)
{
    // The message is read at once, so the pointer must not be null. A handler's own result is
    // passed back, and an id without a case gives false, so a new relayed effect needs its case
    // here.
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_SMOKETRAIL:
        return GLYNT_PFX_SmokeTrail::AddSmokeTrail(*pxMessage);
    case GLYNT_MSG_INVENTORY_ATTACK_MESSAGE:
        // The false marks an attack that arrived as a message; ShowLocalAttack passes true to the
        // same function for this machine's own weapon.
        return GLYNT_Firing_Effects::HandleAttackMessage(pxMessage, false);
    case GLYNT_MSG_EXPLOSION:
        return GLYNT_Explosion_System::HandleClientMessage(pxMessage);
    // Both ids go to one handler, which gets the whole message and so can tell on from off by its
    // id.
    case GLYNT_MSG_HEATHAZE_ON:
    case GLYNT_MSG_HEATHAZE_OFF:
        return GLYNT_SFX_HeatHaze::HandleMessage(pxMessage);
    default:
        return false;
    }
}
// A destroyed level object's explosion: the blast on the host, its effects on each client (its type came in the
// object's create data).
void ExplodeStaticObject(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uType, u32 uWeapon)
{
    GLYNT_Explosion_System::Explode(xPosition, uOwner, uType, uWeapon);
}
void ShowStaticObjectExplosion(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection, u32 uType)
{
    // The client's half takes a direction but no owner or weapon: those go only to the host's
    // Explode, which deals the blast.
    GLYNT_Explosion_System::PlayReceivedExplosionEffects(xPosition, xDirection, uType);
}

// A broken object sounds its shape's sound where it stands.
void PlayStaticObjectShapeSound(Tevra_ClientEntity_PhysicalObject& rxObject)
{
    Tevra_ShapeSound_System::PlayShapeSound(rxObject.GetShapeID(), rxObject.GetPosition());
}

// What a hit's material is to the game: the surface type its material record gives (plaster, wood, steel ...),
// which picks the impact's effects, sounds and marks.
s32 SurfaceTypeOfMaterial(u16 uMaterial)
{
    // The u16 widens to s32 without changing sign, so 65535 stays 65535 and does not become -1.
    // The resulting type is flattened to a plain s32 to fit the lookup's signature.
    return static_cast<s32>(GLYNT_Material_System::GetMaterialType(static_cast<s32>(uMaterial)));
}

// A local weapon's own attack message, unpacked, as it is sent.
void ShowLocalAttack(const Tevra_Message& xMessage)
{
    // Uses the same path as a received attack message, so both kinds of attack are unpacked by one
    // piece of code. The handler's result is dropped, as the hook returns nothing.
    GLYNT_Firing_Effects::HandleAttackMessage(&xMessage, true);
}

// Depth of field focused on a cutscene's actor.
bool FindCutsceneActorPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    const Tevra_Cutscene_Actor* pxActor = Tevra_Cutscene_System::FindActorByGuid(uGuid);
    // With no actor of that GUID the caller's position is left as it was, so the result has to be
    // tested before the position is used.
    if (!pxActor)
        return false;
    // The position is copied as it is at this moment; following a moving actor takes a new call
    // each time.
    rxPosition = pxActor->GetPosition();
    return true;
}
} // namespace

void GLYNT_GameHooks::Install()
{
    // Goes straight to the depth-of-field system and is not part of the xHooks record filled
    // below.
    Tevra_DepthOfField_System::SetActorFinder(&FindCutsceneActorPosition);
    Tevra_GameHooks xHooks;
    xHooks.pfnProcessProjectChunk = &GLYNT_Chunk_ProcessProjectChunk;
    // Filled by position: three text functions, then the two formats. Entries of the same
    // signature could be swapped without a compile error, so the order has to follow the fields of
    // xTime.
    xHooks.xTime = {&NoName, &NoName, &NoName, &FormatOne, &FormatOne};
    xHooks.pfnSelectJoystick = &GLYNT_PlatformInput::SelectFirstJoystick;
    xHooks.pfnDeviceFailure = &GLYNT_Platform::DeviceFailureHook;
    // Each FillHooks call gets its own part of the record by name, so these calls do not overlap
    // and their order among themselves does not matter to the record.
    GLYNT_Project_Network::FillHooks(xHooks.xNetwork);
    GLYNT_Project_Chat::FillHooks(xHooks.xChat);
    GLYNT_Project_Sound::FillHooks(xHooks.xSound);
    GLYNT_Project_Hierarchy::FillHooks(xHooks.xHierarchy);
    xHooks.xChunkEntity.pfnCreateServerEntity = &GLYNT_Entity_Factory::CreateServerEntity;
    GLYNT_Entity_System::FillHooks(xHooks.xEntity);
    xHooks.xAnimTable.pfnConvertState = &GLYNT_Project_AnimTable::ConvertState;
    GLYNT_Project_Font::FillHooks(xHooks.xFont);
    // The console takes the quit function as a second argument because it is defined here, not in
    // the console module.
    Tevra_Project_CommandConsole::FillHooks(xHooks.xConsole, &QuitFromConsole);
    xHooks.pfn3dDecalTemplate = &GLYNT_3dDecal_Templates::Get3dDecalTemplate;
    GLYNT_Beam_Templates::FillHooks(xHooks.xBeams);
    GLYNT_Decal_System::FillHooks(xHooks.xDecals);
    // xHooks is a local and is not touched after this call, so a new engine hook has to be filled
    // in above it.
    Tevra_InstallGameHooks(xHooks);
    GLYNT_Client::SetEffectMessageHandler(&HandleEffectMessage);
    // The instance is handed over by address, so it has to last until Remove puts null in its
    // place.
    GLYNT_Explosion_World::Install(&GLYNT_Explosion_GameWorld::GetInstance());
    // Static objects have a server and a client half with separate records: the server's one hook
    // deals the blast, the client's three show and sound it.
    GLYNT_ServerEntity_StaticObject::Hooks xStaticServer;
    xStaticServer.pfnExplode = &ExplodeStaticObject;
    GLYNT_ServerEntity_StaticObject::SetHooks(xStaticServer);
    GLYNT_ClientEntity_StaticObject::Hooks xStaticClient;
    xStaticClient.pfnPlayExplosionEffects = &ShowStaticObjectExplosion;
    xStaticClient.pfnBreakShape = &GLYNT_Fragment_Pieces::BreakShape;
    xStaticClient.pfnPlayShapeSound = &PlayStaticObjectShapeSound;
    GLYNT_ClientEntity_StaticObject::SetHooks(xStaticClient);
    GLYNT_Fragment_Pieces::Install();
    GLYNT_LOS_Penetration::SetMaterialTypeLookup(&SurfaceTypeOfMaterial);
    // A pair by position, the blast first and its message second. The hazards receive the same two
    // functions, so projectiles and hazards explode through one system.
    GLYNT_ServerEntity_Projectile::SetExplosionHooks(
        {&GLYNT_Explosion_System::Explode, &GLYNT_Explosion_System::SendExplosionMessage});
    GLYNT_BulletHitHook::Install(&GLYNT_Bullet_Hit::Apply);
    GLYNT_Inventory_Messages::SetLocalEffectsHook(&ShowLocalAttack);
    GLYNT_NetTransport_System::Install();
    GLYNT_Projectile_GameHooks::Install();
    GLYNT_GameLinks::Install();
    // Some of these installers share a record. The intel one reads the server player's hooks,
    // changes three fields and writes the record back, and the message-box one does the same with
    // the client human's hooks. An installer that wrote such a record whole after them would drop
    // their fields.
    GLYNT_GameHooks_Players::Install();
    GLYNT_UseLinks::Install();
    GLYNT_GameHooks_Sounds::Install();
    GLYNT_GameHooks_Hazards::Install();
    GLYNT_GameHooks_MessageBoxes::Install();
    GLYNT_GameHooks_Missions::Install();
    GLYNT_GameHooks_Intel::Install();
    GLYNT_GameHooks_Scoring::Install();
    GLYNT_GameHooks_Voting::Install();
    GLYNT_GameHooks_Voice::Install();
    GLYNT_GameHooks_Selectors::Install();
    GLYNT_GameHooks_Ragdolls::Install();
    GLYNT_CutsceneHooks::Install();
}

void GLYNT_GameHooks::Remove()
{
    // One default record replaces the engine's entries together, so a hook added to xHooks in
    // Install needs no line of its own here. Hooks set outside xHooks do.
    Tevra_InstallGameHooks(Tevra_GameHooks());
    GLYNT_Client::SetEffectMessageHandler(nullptr);
    GLYNT_Explosion_World::Install(nullptr);
    GLYNT_ServerEntity_StaticObject::SetHooks({});
    GLYNT_ClientEntity_StaticObject::SetHooks({});
    GLYNT_Fragment_Pieces::Remove();
    GLYNT_LOS_Penetration::SetMaterialTypeLookup(nullptr);
    GLYNT_ServerEntity_Projectile::SetExplosionHooks({});
    GLYNT_BulletHitHook::Install(nullptr);
    GLYNT_Inventory_Messages::SetLocalEffectsHook(nullptr);
    GLYNT_NetTransport_System::Remove();
    GLYNT_Projectile_GameHooks::Remove();
    GLYNT_GameLinks::Remove();
    GLYNT_CutsceneHooks::Remove();
    // The order is not Install's reversed. In the records they share with others, the intel and
    // message-box removers null only their own fields and leave the rest standing.
    GLYNT_GameHooks_Players::Remove();
    GLYNT_UseLinks::Remove();
    GLYNT_GameHooks_Sounds::Remove();
    GLYNT_GameHooks_Hazards::Remove();
    GLYNT_GameHooks_Missions::Remove();
    // Besides clearing its hooks, this destroys the players' timed-work managers.
    GLYNT_GameHooks_Intel::Remove();
    GLYNT_GameHooks_Ragdolls::Remove();
    GLYNT_GameHooks_MessageBoxes::Remove();
    GLYNT_GameHooks_Scoring::Remove();
    GLYNT_GameHooks_Voting::Remove();
    GLYNT_GameHooks_Voice::Remove();
    GLYNT_GameHooks_Selectors::Remove();
}
