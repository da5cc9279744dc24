/*
 * Answers every call with noClient and leaves the reference arguments as they were. A derived
 * client therefore overrides just the calls it provides, and a plain base object makes
 * VntTrackIR's start end at the profile registration.
 */
#include "devices/headtracker/VntTrackIRClient.h"

int VntTrackIRClient::getSignature(VntTrackIRSignature&) { return noClient; }
int VntTrackIRClient::registerWindowHandle(void*) { return noClient; }
int VntTrackIRClient::unregisterWindowHandle() { return noClient; }
int VntTrackIRClient::registerProgramProfileID(uint16_t) { return noClient; }
int VntTrackIRClient::queryVersion(uint16_t&) { return noClient; }
int VntTrackIRClient::requestData(uint16_t) { return noClient; }
int VntTrackIRClient::getData(VntTrackIRData&) { return noClient; }
int VntTrackIRClient::startCursor() { return noClient; }
int VntTrackIRClient::stopCursor() { return noClient; }
int VntTrackIRClient::reCenter() { return noClient; }
int VntTrackIRClient::startDataTransmission() { return noClient; }
int VntTrackIRClient::stopDataTransmission() { return noClient; }
