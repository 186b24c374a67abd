// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small DBC files, one per feature and per trap, and frames with the values
// a person worked out by hand from the bits. The decoding test checks the
// library against the hand values, the oracle test against canmatrix.

struct DbcFixture {
    const char *name;
    const char *text;
};

struct HandCase {
    const char *fixture;
    unsigned id;
    bool extended;
    const char *data; // hex, as many bytes as the frame carries
    // "MESSAGE: SIGNAL=VALUE[ UNIT][ "LABEL"]; ..." in the message's order;
    // "SIGNAL=?" where the frame is too short; "-" for no message.
    const char *expected;
};

// Every length of a classic frame and of a CAN FD one.
inline const int FrameLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};

inline const DbcFixture Fixtures[] = {
    {"little", R"(VERSION "1.0"
NS_ :
	NS_DESC_
	CM_
	BA_DEF_
	VAL_

BS_:

BU_: ECU Dash
BO_ 100 Engine: 8 ECU
 SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "km/h" Dash
 SG_ Temp : 16|8@1- (1,-40) [-168|87] "degC" Dash,ECU
 SG_ Flag : 24|1@1+ (1,0) [0|1] "" Vector__XXX
 SG_ Gear : 28|4@1+ (1,0) [0|15] "" Vector__XXX
 SG_ Bit1 : 25|1@1- (1,0) [-1|0] "" Vector__XXX

VAL_ 100 Gear 0 "Neutral" 1 "First" 15 "Error" ;
)"},
    // 7|16@0+ has its most significant bit in byte 0 and its least in
    // byte 1; the others cross two and three bytes from the middle of one.
    {"big", R"(VERSION ""
BU_: ECU
BO_ 200 Motorola: 8 ECU
 SG_ BE16 : 7|16@0+ (1,0) [0|65535] "" ECU
 SG_ BE12 : 19|12@0+ (1,0) [0|4095] "" ECU
 SG_ Sign1 : 39|1@0- (1,0) [-1|0] "" ECU
 SG_ BE20 : 43|20@0+ (0.5,-10) [0|0] "V" ECU
)"},
    {"wide", R"(VERSION ""
BU_: ECU
BO_ 300 Unsigned64: 8 ECU
 SG_ U64 : 0|64@1+ (1,0) [0|0] "" ECU
BO_ 301 Signed64: 8 ECU
 SG_ S64 : 0|64@1- (1,0) [0|0] "" ECU
BO_ 302 Big64: 8 ECU
 SG_ B64 : 7|64@0+ (1,0) [0|0] "" ECU
)"},
    {"floats", R"(VERSION ""
BU_: ECU
BO_ 310 Single: 8 ECU
 SG_ F32 : 0|32@1- (1,0) [0|0] "" ECU
 SG_ Scaled : 32|32@1- (2,1) [0|0] "" ECU
BO_ 311 Double: 8 ECU
 SG_ D64 : 0|64@1- (1,0) [0|0] "" ECU
SIG_VALTYPE_ 310 F32 : 1;
SIG_VALTYPE_ 310 Scaled : 1;
SIG_VALTYPE_ 311 D64 : 2;
)"},
    {"mux", R"(VERSION ""
BU_: ECU
BO_ 400 Simple: 8 ECU
 SG_ Sel M : 0|8@1+ (1,0) [0|255] "" ECU
 SG_ A m0 : 8|8@1+ (1,0) [0|255] "" ECU
 SG_ B m1 : 8|16@1+ (1,0) [0|65535] "" ECU
 SG_ C : 56|8@1+ (1,0) [0|255] "" ECU
BO_ 500 Extended: 8 ECU
 SG_ S1 M : 0|4@1+ (1,0) [0|15] "" ECU
 SG_ S2 m1M : 4|4@1+ (1,0) [0|15] "" ECU
 SG_ V1 m2 : 8|8@1+ (1,0) [0|255] "" ECU
 SG_ V2 m0 : 16|8@1+ (1,0) [0|255] "" ECU
SG_MUL_VAL_ 500 S2 S1 1-1;
SG_MUL_VAL_ 500 V1 S2 2-2;
SG_MUL_VAL_ 500 V2 S1 0-0, 3-5;
)"},
    // 0x8CF004FE: priority 3, parameter group 0xF004, source 0xFE.
    // 0x98EAFFFE: PDU format 0xEA < 240, so 0xFF is a destination and the
    // group is 0xEA00.
    {"j1939", R"(VERSION ""
BU_: ECU
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_DEF_DEF_ "VFrameFormat" "StandardCAN";
BO_ 2364540158 EEC1: 8 ECU
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" ECU
BO_ 2565537790 Request: 3 ECU
 SG_ RequestedPgn : 0|24@1+ (1,0) [0|16777215] "" ECU
BO_ 2566848512 PlainExtended: 8 ECU
 SG_ Value : 0|8@1+ (1,0) [0|255] "" ECU
BA_ "VFrameFormat" BO_ 2364540158 3;
BA_ "VFrameFormat" BO_ 2565537790 3;
BA_ "VFrameFormat" BO_ 2566848512 1;
)"},
    // 419364864 is 0x18FF0000: 29 bits, written without bit 31.
    {"nobit31", R"(VERSION ""
BU_: ECU
BO_ 419364864 Ext: 8 ECU
 SG_ Level : 0|8@1+ (1,0) [0|255] "%" ECU
BO_ 16 Std: 8 ECU
 SG_ Level : 0|8@1+ (1,0) [0|255] "%" ECU
)"},
    // The editor lists every keyword under NS_, VAL_TABLE_ among them, and
    // writes the statements it lists after the messages.
    {"editor", R"(VERSION ""


NS_ : 
	NS_DESC_
	CM_
	BA_DEF_
	BA_
	VAL_
	CAT_DEF_
	CAT_
	FILTER
	BA_DEF_DEF_
	EV_DATA_
	ENVVAR_DATA_
	SGTYPE_
	SGTYPE_VAL_
	BA_DEF_SGTYPE_
	BA_SGTYPE_
	SIG_TYPE_REF_
	VAL_TABLE_
	SIG_GROUP_
	SIG_VALTYPE_
	SIGTYPE_VALTYPE_
	BO_TX_BU_
	BA_DEF_REL_
	BA_REL_
	BA_DEF_DEF_REL_
	BU_SG_REL_
	BU_EV_REL_
	BU_BO_REL_
	SG_MUL_VAL_

BS_:

BU_: ECU Dash
VAL_TABLE_ OnOff 1 "On" 0 "Off" ;


BO_ 600 Lamps: 2 ECU
 SG_ Level : 0|12@1+ (0.25,0) [0|1023.75] "%" Dash
 SG_ Lamp : 12|1@1+ (1,0) [0|1] "" Dash



CM_ BO_ 600 "The lamps of the dash";
BA_DEF_ BO_  "GenMsgCycleTime" INT 0 65535;
BA_DEF_DEF_  "GenMsgCycleTime" 100;
VAL_ 600 Lamp 1 "On" 0 "Off" ;

)"},
    // Names of over 32 characters stand in the statements as the editor's
    // 32-character stand-ins; the whole names are attributes.
    {"longnames", R"(VERSION ""
BU_: ECU
BO_ 700 MM123456789012345678901234_0001: 8 ECU
 SG_ SS1234567890123456789012345_0002 : 0|16@1+ (0.5,0) [0|0] "" ECU
 SG_ Short : 16|8@1- (1,0) [0|0] "" ECU
BA_DEF_ BO_ "SystemMessageLongSymbol" STRING ;
BA_DEF_ SG_ "SystemSignalLongSymbol" STRING ;
BA_DEF_DEF_ "SystemMessageLongSymbol" "";
BA_DEF_DEF_ "SystemSignalLongSymbol" "";
BA_ "SystemMessageLongSymbol" BO_ 700 "MM12345678901234567890123456789012";
BA_ "SystemSignalLongSymbol" SG_ 700 SS1234567890123456789012345_0002 "SS12345678901234567890123456789012";
)"},
    // CAN FD: signals past a classic frame's eight bytes, one across its
    // end, and one of each byte order spanning nine bytes.
    {"fd", R"(VERSION ""
BU_: ECU
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG","reserved","reserved","reserved","reserved","reserved","reserved","reserved","reserved","reserved","reserved","StandardCAN_FD","ExtendedCAN_FD";
BA_DEF_DEF_ "VFrameFormat" "StandardCAN";
BO_ 1024 Long: 64 ECU
 SG_ Head : 0|8@1+ (1,0) [0|0] "" ECU
 SG_ Cross : 60|8@1+ (1,0) [0|0] "" ECU
 SG_ Far16 : 80|16@1+ (1,0) [0|0] "" ECU
 SG_ FarBig : 103|16@0+ (0.5,0) [0|0] "" ECU
 SG_ Span : 196|64@1+ (1,0) [0|0] "" ECU
 SG_ SpanBig : 323|64@0+ (1,0) [0|0] "" ECU
 SG_ Tail : 504|8@1- (1,0) [0|0] "" ECU
BO_ 2147485697 Twelve: 12 ECU
 SG_ Mid : 63|16@0+ (1,0) [0|0] "" ECU
 SG_ Last : 88|8@1+ (0.5,0) [0|0] "" ECU
BA_ "VFrameFormat" BO_ 1024 14;
BA_ "VFrameFormat" BO_ 2147485697 15;
)"},
    // The unit is Windows-1252's degree sign, 0xB0.
    {"cp1252", "VERSION \"\"\nBU_: ECU\nBO_ 20 Heat: 2 ECU\n SG_ Oil : 0|8@1- (0.5,0) [-64|63.5] \"\xB0" "C\" ECU\n"},
};

inline const HandCase HandCases[] = {
    // Speed 0x2710 = 10000 x 0.1; Temp 0xF6 = -10, -10 - 40; byte 3 0xF3:
    // Flag bit 24 = 1, Bit1 bit 25 = 1 (signed: -1), Gear bits 28..31 = 15.
    {"little", 100, false, "1027F6F300000000",
     "Engine: Speed=1000 km/h; Temp=-50 degC; Flag=1; Gear=15 \"Error\"; Bit1=-1"},
    {"little", 100, false, "0100000000000000",
     "Engine: Speed=0.1 km/h; Temp=-40 degC; Flag=0; Gear=0 \"Neutral\"; Bit1=0"},
    // Two bytes: only Speed lies wholly inside.
    {"little", 100, false, "1027", "Engine: Speed=1000 km/h; Temp=?; Flag=?; Gear=?; Bit1=?"},
    {"little", 101, false, "00", "-"},
    {"little", 100, true, "1027F6F300000000", "-"},
    // BE16: 0x1234; BE12: low nibble of byte 2 (B) then byte 3 (CD);
    // Sign1: bit 7 of byte 4, set: -1; BE20: 5, 67, 89 = 0x56789 = 354185,
    // x 0.5 - 10 = 177082.5.
    {"big", 200, false, "1234ABCD80056789", "Motorola: BE16=4660; BE12=3021; Sign1=-1; BE20=177082.5 V"},
    {"big", 200, false, "1234ABCD", "Motorola: BE16=4660; BE12=3021; Sign1=?; BE20=?"},
    {"wide", 300, false, "0102030405060708", "Unsigned64: U64=578437695752307201"},
    {"wide", 300, false, "FFFFFFFFFFFFFFFF", "Unsigned64: U64=18446744073709551615"},
    {"wide", 301, false, "FFFFFFFFFFFFFFFF", "Signed64: S64=-1"},
    {"wide", 301, false, "0000000000000080", "Signed64: S64=-9223372036854775808"},
    {"wide", 302, false, "0102030405060708", "Big64: B64=72623859790382856"},
    // 0x3FC00000 is 1.5f; 1.5 x 2 + 1; 0xC002000000000000 is -2.25.
    {"floats", 310, false, "0000C03F0000C03F", "Single: F32=1.5; Scaled=4"},
    {"floats", 311, false, "00000000000002C0", "Double: D64=-2.25"},
    {"mux", 400, false, "0011220000000077", "Simple: Sel=0; A=17; C=119"},
    {"mux", 400, false, "0111220000000077", "Simple: Sel=1; B=8721; C=119"},
    {"mux", 400, false, "0711220000000077", "Simple: Sel=7; C=119"},
    // S1 = 1 selects S2 = 2, which selects V1 = 0xAA; V2 needs S1 0 or 3..5.
    {"mux", 500, false, "21AABB", "Extended: S1=1; S2=2; V1=170"},
    {"mux", 500, false, "24AABB", "Extended: S1=4; V2=187"},
    {"mux", 500, false, "11AABB", "Extended: S1=1; S2=1"},
    {"mux", 500, false, "21", "Extended: S1=1; S2=2; V1=?"},
    // EngineSpeed bytes 3..4 = 0x1F40 = 8000 x 0.125, from any source and
    // priority; the request from any destination.
    {"j1939", 0x0CF004FE, true, "000000401F000000", "EEC1: EngineSpeed=1000 rpm"},
    {"j1939", 0x18F00401, true, "000000401F000000", "EEC1: EngineSpeed=1000 rpm"},
    {"j1939", 0x18EA2100, true, "04F000", "Request: RequestedPgn=61444"},
    {"j1939", 0x0CF004FE, false, "000000401F000000", "-"},
    {"j1939", 0x18FF0000, true, "2A", "PlainExtended: Value=42"},
    {"j1939", 0x18FF0001, true, "2A", "-"},
    {"nobit31", 0x18FF0000, true, "2A", "Ext: Level=42 %"},
    {"nobit31", 16, false, "2B", "Std: Level=43 %"},
    {"nobit31", 16, true, "2B", "-"},
    // Head byte 0; Cross bits 60..67: the high nibble of byte 7 (5) and
    // the low one of byte 8 (A), 0xA5; Far16 bytes 10..11, 0x1234; FarBig
    // bytes 12..13 big-endian, 0xABCD x 0.5; Span bits 196..259, bytes
    // 24..32 read little-endian as 0x08_8776655443322110, shifted down by
    // 4: 0x8877665544332211; SpanBig from bit 3 of byte 40 down to bit 4 of
    // byte 48, bytes 40..48 read big-endian as 0x01_23456789ABCDEF_7x: the
    // 64 bits 0x123456789ABCDEF7; Tail byte 63, 0xFE signed.
    {"fd", 1024, false,
     "1100000000000050" "0A003412ABCD0000" "0000000000000000" "1021324354657687"
     "0800000000000000" "0123456789ABCDEF" "7000000000000000" "00000000000000FE",
     "Long: Head=17; Cross=165; Far16=4660; FarBig=21990.5; Span=9833440827789222417; "
     "SpanBig=1311768467463790327; Tail=-2"},
    // Twelve bytes hold the signals up to Far16; eight only those of a
    // classic frame.
    {"fd", 1024, false, "1100000000000050" "0A003412",
     "Long: Head=17; Cross=165; Far16=4660; FarBig=?; Span=?; SpanBig=?; Tail=?"},
    {"fd", 1024, false, "1100000000000050",
     "Long: Head=17; Cross=?; Far16=?; FarBig=?; Span=?; SpanBig=?; Tail=?"},
    // Mid from bit 7 of byte 7 into byte 8, big-endian: 0xBEEF; Last byte
    // 11, 0x7F x 0.5.
    {"fd", 0x801, true, "00000000000000BE" "EF00007F", "Twelve: Mid=48879; Last=63.5"},
    {"cp1252", 20, false, "F5", "Heat: Oil=-5.5 \xC2\xB0" "C"},
    // Level: bits 0..11, 0x321 = 801 x 0.25; Lamp: bit 12, set.
    {"editor", 600, false, "2113", "Lamps: Level=200.25 %; Lamp=1 \"On\""},
    // 0x0102 = 258 x 0.5; 0xFE signed is -2.
    {"longnames", 700, false, "0201FE", "MM12345678901234567890123456789012: SS12345678901234567890123456789012=129; Short=-2"},
};
