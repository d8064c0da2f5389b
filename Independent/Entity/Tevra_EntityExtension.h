#pragma once
// Tevra_EntityExtension: an optional object a project hangs on an entity (Tevra_Project_Entity makes it when the
// entity is built). The entity owns it and deletes it with itself. It sees the entity's messages before the
// entity's own handling, is updated with it, and writes its own data in front of the entity's record when a server
// half is saved.

class Tevra_Chunk_Stream;
class Tevra_Message;

class Tevra_EntityExtension
{
public:
    virtual ~Tevra_EntityExtension() = default;
    // Writes the extension's data; a saved server half's record follows it.
    virtual void WriteData(Tevra_Chunk_Stream& rxStream) const = 0;
    // True when the extension took the message (the entity then does nothing more with it).
    virtual bool HandleMessage(Tevra_Message* pxMessage) = 0;
    virtual void Update() = 0;
};
