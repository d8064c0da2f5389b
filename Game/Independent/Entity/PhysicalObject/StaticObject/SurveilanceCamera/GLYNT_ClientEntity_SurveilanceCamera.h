#pragma once
// GLYNT_ClientEntity_SurveilanceCamera (classification 0x8024): the client half of a surveillance camera. It shows
// the camera as a static object and is a use target of the local players: looked at, a living camera offers the
// use action that switches the player's view to the camera's.
//
// Messages from the host:
//   GLYNT_MSG_CLIENTCREATE (96 bytes)   the static object's create data, then the camera view; another size is
//                                       refused with a report
//   TEVRA_MSG_CLIENTUPDATE              taken, without effect (the camera stands still)
// Others go to the static object.
//
// The use query: a hidden camera offers nothing; otherwise one nearer than the best so far whose direction from
// the eye makes a dot product above 0.5235988 with the view (within about 58 degrees) offers use action 10 and
// becomes the best. The camera sets no range of its own.

#include "Game/Independent/Camera/GLYNT_CameraView.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"

class GLYNT_ClientEntity_SurveilanceCamera : public GLYNT_ClientEntity_StaticObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 3;
    static constexpr u32 CREATE_DATA_BYTES = 96;
    static constexpr f32 USE_CONE_DOT = 0.5235988f;
    static constexpr u32 PROMPT_SPRITE = 0xB3F4523D;
    static constexpr f32 PROMPT_RISE = 1.25f;
    static constexpr f32 USE_BOX_HALF_SIZE = 0.5f;

    GLYNT_ClientEntity_SurveilanceCamera();
    ~GLYNT_ClientEntity_SurveilanceCamera() override;

    // The client creation hook's maker for classification 0x8024: the create message must be GLYNT_MSG_CLIENTCREATE
    // of a surveillance camera (else refused with a report, nothing made); the new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    eInteraction GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView, f32& rfBestDistance) override;
    // The use prompt above the camera.
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override { return -1; }

    const GLYNT_CameraView& GetCameraView() const { return m_xCameraView; }
    static GLYNT_ClientEntity_SurveilanceCamera* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    static const Tevra_HashedList<GLYNT_ClientEntity_SurveilanceCamera>& GetList();

private:
    // What the aim manager sees of the camera.
    class UseTarget : public GLYNT_UseTarget
    {
    public:
        explicit UseTarget(GLYNT_ClientEntity_SurveilanceCamera& rxCamera)
            : GLYNT_UseTarget(CATEGORY_SURVEILLANCE_CAMERA), m_rxCamera(rxCamera)
        {
        }
        Tevra_Guid GetUseGuid() const override { return m_rxCamera.GetGuid(); }
        s32 QueryUse(const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward, f32& rfBestDistance) override
        {
            return m_rxCamera.GetInteraction(xCamera, xForward, rfBestDistance);
        }
        bool IsUsable() const override;
        bool GetUseBox(Tevra_BoundingBox& rxBox) const override;
        const GLYNT_CameraView* GetCameraView() const override { return &m_rxCamera.m_xCameraView; }

    private:
        GLYNT_ClientEntity_SurveilanceCamera& m_rxCamera;
    };

    GLYNT_CameraView m_xCameraView;
    bool m_bListed = false;
    UseTarget m_xUseTarget{*this};
};
