#pragma once
// The front end's host browser: up to 16 sessions, one per host that answered the LAN enumeration, refreshed
// every frame from the transport's host list while browsing. A session keeps its own copies of the host's data.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 TEVRA_NETWORK_MAX_NUMBER_OF_SESSIONS = 16;
constexpr u32 TEVRA_NETWORK_SESSION_NAME_CHARS = 32; // 31 characters and the terminator

class Tevra_Network_Session
{
public:
    Tevra_Network_Session() = default;
    ~Tevra_Network_Session();
    Tevra_Network_Session(const Tevra_Network_Session&) = delete;
    Tevra_Network_Session& operator=(const Tevra_Network_Session&) = delete;

    bool IsValid() const { return m_bValid; }
    void Invalidate() { m_bValid = false; }
    // Takes the fields of a host; a copy of its data is reallocated only when the data's size changed.
    void Set(u32 uAddress, u16 uPort, u32 uPlayers, u32 uMaxPlayers, const char16_t* pcName, u32 uPing, u32 uNonce,
             const u8* pPlatformData, u32 uPlatformDataSize, const u8* pSessionData, u32 uSessionDataSize);

    u32 GetHostAddress() const { return m_uAddress; }
    u16 GetHostPort() const { return m_uPort; }
    u32 GetNumberOfPlayers() const { return m_uPlayers; }
    u32 GetMaxNumberOfPlayers() const { return m_uMaxPlayers; }
    const char16_t* GetHostName() const { return m_acName; }
    u32 GetPing() const { return m_uPing; }
    u32 GetHostNonce() const { return m_uNonce; }
    const u8* GetPlatformData() const { return m_puPlatformData; }
    u32 GetPlatformDataSize() const { return m_uPlatformDataSize; }
    const u8* GetSessionData() const { return m_puSessionData; }
    u32 GetSessionDataSize() const { return m_uSessionDataSize; }

private:
    bool m_bValid = false;
    u32 m_uAddress = 0;
    u16 m_uPort = 0;
    u32 m_uPlayers = 0;
    u32 m_uMaxPlayers = 0;
    char16_t m_acName[TEVRA_NETWORK_SESSION_NAME_CHARS] = {};
    u32 m_uPing = 0;
    u32 m_uNonce = 0;
    u8* m_puPlatformData = nullptr;
    u32 m_uPlatformDataSize = 0;
    u8* m_puSessionData = nullptr;
    u32 m_uSessionDataSize = 0;
};

class Tevra_Network_Session_System
{
public:
    // Makes the 16 sessions and starts the transport's host search; false when it could not start.
    static bool Init();
    // The transport's update and host-list step; sessions 0 .. n - 1 take the hosts, the rest are invalid.
    static void Update();
    // Stops the transport and frees the sessions.
    static void Shutdown();

    static const Tevra_Network_Session* GetSession(u32 uSessionIndex);
    static u32 GetNumberOfSessions();
};
