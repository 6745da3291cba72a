/*
 * Ties a rubber band to one terrain and turns key presses into operations on the cells it marks.
 * attachToTarn hands the terrain a pointer to the band, which is a member of this object, so
 * detaching, removal and destruction each clear that pointer with setRubberband(nullptr).
 * HandleInput acts only while a terrain is attached.
 */
#include "objects/terrain/RubberbandInteractor.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "objects/terrain/Tarn.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

RubberbandInteractor*& tarnRubberband = engineContext.terrainRubberband;

RubberbandInteractor::RubberbandInteractor() : Interactor("tarnRubberband", 1), terrain(nullptr)
{
    // Scripts reach the band's corners through its pose, filed under the
    // interactor: the band is no scene object of its own.
    if (PosableStateBase* pose = band.getPosable()) {
        pose->publishName("band");
        if (pose->getAddress() && getAddress())
            getAddress()->addChild(pose->getAddress());
    }
    band.SetInvisible(-1);
}

RubberbandInteractor::~RubberbandInteractor()
{
    if (tarnRubberband == this)
        tarnRubberband = nullptr;
    if (terrain)
        terrain->setRubberband(nullptr);
    terrain = nullptr;
    if (globalInputMediator)
        globalInputMediator->RemoveInteractor(this, -1);
}

void RubberbandInteractor::attachToTarn(Tarn* newTerrain)
{
    Tarn* previous = terrain;
    if (previous)
        previous->setRubberband(nullptr);
    terrain = newTerrain;
    if (!terrain)
        return;
    terrain->setRubberband(&band);
    // A move between terrains skips the push; findInteractor covers a band that was detached with
    // null while the interactor stayed on the mediator.
    if (!previous && globalInputMediator && !globalInputMediator->findInteractor(this, -1))
        globalInputMediator->PushInteractor(this, -1);
}

int RubberbandInteractor::HandleInput(unsigned code, InputInfo* info)
{
    if ((code & EventCode::Custom) || !terrain || !(code & EventCode::KeyDown) || !info)
        return 0;
    const bool control = (info->value2.intValue & 0x4) != 0;
    unsigned char c = static_cast<unsigned char>(info->value1.intValue & 0xff);
    // With Control the letter is expected as its control code: Ctrl+C is 0x03, and 0x03 + 0x60 is
    // 0x63, 'c'.
    if (control)
        c = static_cast<unsigned char>(c + 0x60);
    switch (c) {
    case 'c':
        terrain->rubberbandCopy();
        break;
    case 'h':
        terrain->rubberbandHole();
        break;
    case 'r':
        terrain->rubberbandRestore();
        break;
    default:
        return 0;
    }
    if (control)
        return 0;
    attachToTarn(nullptr);
    return -1;
}

void RubberbandInteractor::RemovalNotify(InputMediator* mediator)
{
    if (terrain)
        terrain->setRubberband(nullptr);
    // With terrain null, the next attachToTarn counts as a first attachment and can push the
    // interactor again.
    terrain = nullptr;
    band.SetInvisible(-1);
    Interactor::RemovalNotify(mediator);
}
