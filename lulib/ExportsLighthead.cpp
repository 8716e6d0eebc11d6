// Exported functions of ILuLighthead, ILuLightheadCircuit and ILuSignature.

#include "ExportHelpers.h"
#include "LuLibSDK.h"
#include "interfaces/ILuLighthead.h"
#include "interfaces/ILuSignatureBase.h"

using namespace lulib;

extern "C" {

// These wrappers dereference the lighthead, circuit or signature pointer without a check. The
// pointers come from GetLighthead, GetCircuit and GetSignature; in CLuControllerBase GetLighthead
// gives null for an out-of-range index, so the host must test it first.
const char* lulib_ILuLighthead_GetVendor(ILuLighthead* lighthead)
{
    return ReturnText(RETURN_TEXT_LIGHTHEAD_VENDOR, lighthead->GetVendor());
}

const char* lulib_ILuLighthead_GetModel(ILuLighthead* lighthead)
{
    return ReturnText(RETURN_TEXT_LIGHTHEAD_MODEL, lighthead->GetModel());
}

const char* lulib_ILuLighthead_GetSerialNumber(ILuLighthead* lighthead)
{
    return ReturnText(RETURN_TEXT_LIGHTHEAD_SERIAL_NUMBER, lighthead->GetSerialNumber());
}

unsigned int lulib_ILuLighthead_GetSignatureIndex(ILuLighthead* lighthead)
{
    return lighthead->GetSignatureIndex();
}

// The signature id is offered here as text and through lulib_ILuSignature_GetId as bytes.
const char* lulib_ILuLighthead_GetSignatureIdString(ILuLighthead* lighthead)
{
    return ReturnText(RETURN_TEXT_SIGNATURE_ID, lighthead->GetSignatureIdString());
}

bool lulib_ILuLighthead_IsTemperatureSupported(ILuLighthead* lighthead)
{
    return lighthead->IsTemperatureSupported();
}

double lulib_ILuLighthead_GetTemperature(ILuLighthead* lighthead)
{
    return lighthead->GetTemperature();
}

int lulib_ILuLighthead_GetCircuitCount(ILuLighthead* lighthead)
{
    return lighthead->GetCircuitCount();
}

ILuLightheadCircuit* lulib_ILuLighthead_GetCircuit(ILuLighthead* lighthead, int index)
{
    return lighthead->GetCircuit(index);
}

const char* lulib_ILuLightheadCircuit_GetDescription(ILuLightheadCircuit* circuit)
{
    return ReturnText(RETURN_TEXT_CIRCUIT_DESCRIPTION, circuit->GetDescription());
}

// The range getters hand out IRangeValue pointers that the lulib_IRangeValue functions read and
// set.
IRangeValue* lulib_ILuLightheadCircuit_GetPulseCurrentRange(ILuLightheadCircuit* circuit)
{
    return circuit->GetPulseCurrentRange();
}

IRangeValue* lulib_ILuLightheadCircuit_GetDCCurrentRange(ILuLightheadCircuit* circuit)
{
    return circuit->GetDCCurrentRange();
}

IRangeValue* lulib_ILuLightheadCircuit_GetVoltageRange(ILuLightheadCircuit* circuit)
{
    return circuit->GetVoltageRange();
}

IRangeValue* lulib_ILuLightheadCircuit_GetOnTimeRange(ILuLightheadCircuit* circuit)
{
    return circuit->GetOnTimeRange();
}

IRangeValue* lulib_ILuLightheadCircuit_GetOffTimeRange(ILuLightheadCircuit* circuit)
{
    return circuit->GetOffTimeRange();
}

// Each Calc function takes two of current, on time and off time, as its parameter list shows, and
// the values are passed on unchanged.
double lulib_ILuLightheadCircuit_CalcMaxPulseCurrent(ILuLightheadCircuit* circuit, double onTime, double offTime)
{
    return circuit->CalcMaxPulseCurrent(onTime, offTime);
}

double lulib_ILuLightheadCircuit_CalcMaxOnTime(ILuLightheadCircuit* circuit, double current, double offTime)
{
    return circuit->CalcMaxOnTime(current, offTime);
}

double lulib_ILuLightheadCircuit_CalcMinOffTime(ILuLightheadCircuit* circuit, double current, double onTime)
{
    return circuit->CalcMinOffTime(current, onTime);
}

double lulib_ILuLightheadCircuit_CalcVoltage(ILuLightheadCircuit* circuit, double current)
{
    return circuit->CalcVoltage(current);
}

double lulib_ILuLightheadCircuit_CalcCurrent(ILuLightheadCircuit* circuit, double voltage)
{
    return circuit->CalcCurrent(voltage);
}

// The channel list is copied into the return store's channel array 0 and handed back as a pointer
// and a count. In that record the data pointer is null exactly when the count is 0.
void lulib_ILuLightheadCircuit_GetJoinedChannels(ILuLightheadCircuit* circuit, int** channels, unsigned int* count)
{
    ReturnArray(g_threadReturnStore->GetChannelArray(0), circuit->GetJoinedChannels(), channels, count);
}

int lulib_ILuSignature_GetFamily(ILuSignatureBase* signature)
{
    return signature->GetFamily();
}

int lulib_ILuSignature_GetPagesCount(ILuSignatureBase* signature)
{
    return signature->GetPagesCount();
}

bool lulib_ILuSignature_ArePagesFull(ILuSignatureBase* signature)
{
    return signature->ArePagesFull();
}

// Id and page bytes use two different byte arrays of the store, so fetching a page does not reuse
// the id's array; a second GetPage call uses the same array as the first.
void lulib_ILuSignature_GetId(ILuSignatureBase* signature, unsigned char** id, unsigned int* count)
{
    ReturnArray(g_threadReturnStore->GetByteArray(RETURN_BYTES_SIGNATURE_ID), signature->GetId(), id, count);
}

void lulib_ILuSignature_GetPage(ILuSignatureBase* signature, int page, unsigned char** data, unsigned int* count)
{
    ReturnArray(g_threadReturnStore->GetByteArray(RETURN_BYTES_SIGNATURE_PAGE), signature->GetPage(page), data,
                count);
}

} // extern "C"
