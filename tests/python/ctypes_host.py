#!/usr/bin/env python3
"""Loads libLuLibSDK.so through ctypes and works it as a host program would:
start, version, callback registration, address conversion, stop."""

import ctypes
import sys
import unittest

LIBRARY = sys.argv.pop(1) if len(sys.argv) > 1 else "libLuLibSDK.so"


class EventMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_uint32),
        ("time", ctypes.c_int64),
        ("priority", ctypes.c_uint32),
        ("code", ctypes.c_uint32),
        ("text", ctypes.c_char_p),
        ("source", ctypes.c_char_p),
    ]


EventCallback = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p)


def load():
    lib = ctypes.CDLL(LIBRARY)
    lib.lulib_GetLuLibAPI.restype = ctypes.c_void_p
    for name in ("GetAPIVersion", "GetSupportedControllers"):
        func = getattr(lib, "lulib_ILuLibAPI_" + name)
        func.argtypes = [ctypes.c_void_p]
        func.restype = ctypes.c_char_p
    lib.lulib_ILuLibAPI_IPAddressToString.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    lib.lulib_ILuLibAPI_IPAddressToString.restype = ctypes.c_char_p
    lib.lulib_ILuLibAPI_StringToIPAddress.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.lulib_ILuLibAPI_StringToIPAddress.restype = ctypes.c_uint
    lib.lulib_ILuLibAPI_MACAddressToString.argtypes = [ctypes.c_void_p, ctypes.c_uint64]
    lib.lulib_ILuLibAPI_MACAddressToString.restype = ctypes.c_char_p
    lib.lulib_ILuLibAPI_GetOperationTimeout.argtypes = [ctypes.c_void_p]
    lib.lulib_ILuLibAPI_GetOperationTimeout.restype = ctypes.c_double
    lib.lulib_ILuLibAPI_SetOperationTimeout.argtypes = [ctypes.c_void_p, ctypes.c_double]
    for name in ("RegisterCallback", "UnregisterCallback"):
        func = getattr(lib, "lulib_ILuLibAPI_" + name)
        func.argtypes = [ctypes.c_void_p, EventCallback]
        func.restype = ctypes.c_bool
    lib.lulib_ILuLibAPI_GetAllControllers.argtypes = [
        ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)), ctypes.POINTER(ctypes.c_uint)]
    return lib


class CtypesHost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = load()

    def test_session(self):
        lib = self.lib
        self.assertIsNone(lib.lulib_GetLuLibAPI())
        lib.lulib_InitLuLibAPI()
        api = lib.lulib_GetLuLibAPI()
        self.assertIsNotNone(api)
        try:
            self.assertEqual(lib.lulib_ILuLibAPI_GetAPIVersion(api), b"1.3.3.0")
            self.assertEqual(lib.lulib_ILuLibAPI_GetSupportedControllers(api), b"LU1,LU6,ENLUX,HVLUX,ENLU4")
            self.assertEqual(lib.lulib_ILuLibAPI_GetOperationTimeout(api), 10.0)
            lib.lulib_ILuLibAPI_SetOperationTimeout(api, 2.5)
            self.assertEqual(lib.lulib_ILuLibAPI_GetOperationTimeout(api), 2.5)

            events = []
            callback = EventCallback(lambda a, c, e, d: events.append(e))
            self.assertTrue(lib.lulib_ILuLibAPI_RegisterCallback(api, callback))
            self.assertFalse(lib.lulib_ILuLibAPI_RegisterCallback(api, callback))

            self.assertEqual(lib.lulib_ILuLibAPI_IPAddressToString(api, 0xC0A8010A), b"192.168.1.10")
            self.assertEqual(lib.lulib_ILuLibAPI_StringToIPAddress(api, b"192.168.1.10"), 0xC0A8010A)
            self.assertEqual(lib.lulib_ILuLibAPI_StringToIPAddress(api, b"192,168,1,10"), 0xC0A8010A)
            self.assertEqual(lib.lulib_ILuLibAPI_MACAddressToString(api, 0xA1B2C3D4E5F6), b"A1:B2:C3:D4:E5:F6")

            controllers = ctypes.POINTER(ctypes.c_void_p)()
            count = ctypes.c_uint(7)
            lib.lulib_ILuLibAPI_GetAllControllers(api, ctypes.byref(controllers), ctypes.byref(count))
            self.assertEqual(count.value, 0)
            self.assertFalse(controllers)

            self.assertTrue(lib.lulib_ILuLibAPI_UnregisterCallback(api, callback))
            self.assertEqual(events, [])
        finally:
            lib.lulib_ExitLuLibAPI()
        self.assertIsNone(lib.lulib_GetLuLibAPI())

    def test_event_record_layout(self):
        self.assertEqual(ctypes.sizeof(EventMessage), 40)
        self.assertEqual([getattr(EventMessage, f).offset for f, _ in EventMessage._fields_],
                         [0, 8, 16, 20, 24, 32])


if __name__ == "__main__":
    unittest.main()
