#pragma once
// The AI's classes as the parts of an actor's AI name each other; every one of them is a class.

class GLYNT_AI_System;
class GLYNT_AI_SquadManagerLink;
// Strategies and behaviours.
class GLYNT_AI_Strategy;
class GLYNT_AI_Behaviour;
class GLYNT_AI_BehaviourAllocator;
// Movement objects and convoys.
class GLYNT_AI_Movement;
class GLYNT_AI_Convoy_Manager;
// Senses.
class GLYNT_AI_SensesSystem;
class GLYNT_AI_SenseLink;
class GLYNT_AI_ViewCone;
class GLYNT_AI_VisionManager;
class GLYNT_AI_SoundLists;
