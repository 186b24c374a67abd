-- SPDX-License-Identifier: GPL-3.0-or-later
-- Wireshark dissector for the FERRIX-I/II gateway's UDP protocol, written
-- for Wireshark 4.0 as Debian 12 ships it (Lua 5.2) and for later builds
-- with Lua 5.4, which lacks bit32: bit operations go through Wireshark's own
-- `bit` library, whose results are signed 32-bit numbers.
--   * CAN traffic: runs of 13-byte frame records between the host port and
--     the gateway's two channel ports (CAN0 at P, CAN1 at P + 1);
--   * configuration at the gateway's port 3000: the read request (CC DD),
--     the write (AA BB and the 44-byte record) and the reply (the record and
--     the gateway's MAC address).
-- Load it with `wireshark -X lua_script:ferrix.lua`, or copy it into the
-- personal plugin folder (~/.local/lib/wireshark/plugins/). The ports are
-- preferences (Protocols > FERRIX), so a gateway on other ports is followed
-- too.

local ferrix = Proto("ferrix", "FERRIX-I/II CAN gateway")

local RECORD_SIZE = 13
local MAX_RECORDS = 1000
local CONFIG_SIZE = 44
local MAC_SIZE = 6
local READ_MARKER = 0xCCDD
local WRITE_MARKER = 0xAABB

ferrix.prefs.can0_port = Pref.uint("CAN0 port", 4000, "The gateway's UDP port for CAN0")
ferrix.prefs.can1_port = Pref.uint("CAN1 port", 4001, "The gateway's UDP port for CAN1")
ferrix.prefs.host_port = Pref.uint("Host port", 4800,
    "The host's UDP port: the gateway sends CAN traffic there, the configurator sends from there")
ferrix.prefs.config_port = Pref.uint("Configuration port", 3000,
    "The gateway's UDP port for configuration commands")
ferrix.prefs.handoff_records = Pref.uint("Records handed to the CAN dissector", 100,
    "The first this many records of a datagram also go to Wireshark's CAN dissector, so that "
    .. "CAN-level protocols (Decode As: CAN next level dissector) can follow. Each one adds protocol "
    .. "layers to the packet, which Wireshark bounds (gui.max_tree_depth): raise both together")

---------------------------------------------------------------------------
-- Fields

local f = {}

f.can_direction = ProtoField.uint8("ferrix.can.direction", "Direction", base.DEC,
    { [0] = "host to gateway", [1] = "gateway to host" })
f.can_count = ProtoField.uint16("ferrix.can.count", "Records", base.DEC)
f.can_record = ProtoField.none("ferrix.can.record", "Record")
f.can_channel = ProtoField.uint8("ferrix.can.channel", "Channel", base.DEC, { [0] = "CAN0", [1] = "CAN1" })
f.can_info = ProtoField.uint8("ferrix.can.info", "Frame info", base.HEX)
f.can_ext = ProtoField.bool("ferrix.can.ext", "Extended frame", 8,
    { "extended, 29-bit identifier", "standard, 11-bit identifier" }, 0x80)
f.can_remote = ProtoField.bool("ferrix.can.remote", "Remote frame", 8, { "remote frame", "data frame" }, 0x40)
f.can_unused_bits = ProtoField.uint8("ferrix.can.unused_bits", "Unused bits", base.HEX, nil, 0x30)
f.can_length = ProtoField.uint8("ferrix.can.length", "Data length", base.DEC, nil, 0x0F)
f.can_id = ProtoField.uint32("ferrix.can.id", "Identifier", base.HEX)
f.can_id_field = ProtoField.uint32("ferrix.can.id_field", "Identifier field as carried", base.HEX)
f.can_data = ProtoField.bytes("ferrix.can.data", "Data", base.SPACE)
f.can_unused = ProtoField.bytes("ferrix.can.unused", "Unused data bytes", base.SPACE)
f.can_trailing = ProtoField.bytes("ferrix.can.trailing", "Bytes after the last whole record", base.SPACE)
f.not_captured = ProtoField.uint32("ferrix.not_captured", "Bytes not captured (snap length)", base.DEC)

f.config_command = ProtoField.uint16("ferrix.config.command", "Command", base.HEX,
    { [READ_MARKER] = "Read request", [WRITE_MARKER] = "Write" })
f.config_record = ProtoField.none("ferrix.config.record", "Configuration record")
f.host_ip = ProtoField.ipv4("ferrix.config.host_ip", "Host IP address")
f.host_port = ProtoField.uint16("ferrix.config.host_port", "Host UDP port", base.DEC)
f.dev_ip = ProtoField.ipv4("ferrix.config.dev_ip", "Gateway IP address")
f.dev_netmask = ProtoField.ipv4("ferrix.config.dev_netmask", "Gateway subnet mask")
f.dev_router = ProtoField.ipv4("ferrix.config.dev_router", "Gateway router address")
f.dev_port = ProtoField.uint16("ferrix.config.dev_port", "Gateway UDP port (CAN0; CAN1 is one above)", base.DEC)
f.mac = ProtoField.ether("ferrix.config.mac", "Gateway MAC address")
f.config_trailing = ProtoField.bytes("ferrix.config.trailing", "Bytes after the MAC address", base.SPACE)
f.config_payload = ProtoField.bytes("ferrix.config.payload", "Datagram", base.SPACE)

-- The settings of CAN0 and CAN1 have the same layout and fields of their
-- own, so that a filter names the channel: ferrix.config.can1.btr0.
local function channel_fields(channel)
    local prefix = "ferrix.config.can" .. channel .. "."
    return {
        block = ProtoField.none(prefix:sub(1, -2), "CAN" .. channel .. " settings"),
        acc_code = ProtoField.uint32(prefix .. "acc_code", "Acceptance code", base.HEX),
        acc_mask = ProtoField.uint32(prefix .. "acc_mask", "Acceptance mask", base.HEX),
        filter_mode = ProtoField.uint8(prefix .. "filter_mode", "Filter mode", base.DEC,
            { [0] = "Single", [1] = "Dual" }),
        btr0 = ProtoField.uint8(prefix .. "btr0", "BTR0", base.HEX),
        sjw = ProtoField.uint8(prefix .. "sjw", "Synchronisation jump width - 1", base.DEC, nil, 0xC0),
        brp = ProtoField.uint8(prefix .. "brp", "Baud rate prescaler - 1", base.DEC, nil, 0x3F),
        btr1 = ProtoField.uint8(prefix .. "btr1", "BTR1", base.HEX),
        sam = ProtoField.bool(prefix .. "sam", "Sampling", 8, { "three samples", "one sample" }, 0x80),
        tseg2 = ProtoField.uint8(prefix .. "tseg2", "Time segment 2 - 1", base.DEC, nil, 0x70),
        tseg1 = ProtoField.uint8(prefix .. "tseg1", "Time segment 1 - 1", base.DEC, nil, 0x0F),
        bitrate = ProtoField.uint32(prefix .. "bitrate", "Bit rate at 16 MHz (bit/s)", base.DEC),
        self_txrx = ProtoField.bool(prefix .. "self_txrx", "Self TX-RX", 8, { "on", "off" }, 0xFF),
    }
end
local channel_f = { [0] = channel_fields(0), [1] = channel_fields(1) }

local all_fields = {}
for _, field in pairs(f) do table.insert(all_fields, field) end
for _, fields in pairs(channel_f) do
    for _, field in pairs(fields) do table.insert(all_fields, field) end
end
ferrix.fields = all_fields

local ex_bad_size = ProtoExpert.new("ferrix.can.bad_size", "Not a whole run of 1 to 1000 records",
    expert.group.MALFORMED, expert.severity.ERROR)
local ex_long = ProtoExpert.new("ferrix.can.length_above_8", "Data length above 8",
    expert.group.PROTOCOL, expert.severity.WARN)
local ex_config = ProtoExpert.new("ferrix.config.malformed", "Malformed configuration datagram",
    expert.group.MALFORMED, expert.severity.ERROR)
ferrix.experts = { ex_bad_size, ex_long, ex_config }

---------------------------------------------------------------------------
-- CAN traffic

local can_dissector
do
    local found, dissector = pcall(Dissector.get, "can-hostendian")
    if found then can_dissector = dissector end
end

-- Wireshark's CAN dissector reads a SocketCAN frame (identifier and flags in
-- the dissecting machine's byte order, length, three padding bytes, eight
-- data bytes), so each record is rewritten as one in a buffer of its own.
-- A dissector above CAN that fails on a frame marks it malformed in its own
-- subtree; the failure must not end the dissection of the datagram.
local function hand_to_can(record, ext, remote, id, length, pinfo, tree)
    local flags = (ext and 0x80000000 or 0) + (remote and 0x40000000 or 0)
    local frame = Struct.pack("=I4", flags + id) .. string.char(length, 0, 0, 0) .. record:raw(5, 8)
    pcall(can_dissector.call, can_dissector, ByteArray.new(frame, true):tvb("CAN frame"), pinfo, tree)
end

local function hex_bytes(range)
    local bytes = {}
    for i = 0, range:len() - 1 do
        bytes[#bytes + 1] = string.format("%02X", range(i, 1):uint())
    end
    return table.concat(bytes, " ")
end

-- Adds one record's subtree; returns its summary (std 0x123 [3] 0A 0B 0C).
local function dissect_record(record, number, channel, pinfo, tree)
    local info = record(0, 1):uint()
    local ext = bit.band(info, 0x80) ~= 0
    local remote = bit.band(info, 0x40) ~= 0
    local length = bit.band(info, 0x0F)
    local count = math.min(length, 8)
    -- The mask clears bit 31, so the signed result is the identifier.
    local id = bit.band(record(1, 4):uint(), ext and 0x1FFFFFFF or 0x7FF)

    local summary = string.format(ext and "ext 0x%08X" or "std 0x%03X", id)
    if remote then
        summary = string.format("%s remote [%d]", summary, length)
    else
        summary = string.format("%s [%d]", summary, length)
        if count > 0 then summary = summary .. " " .. hex_bytes(record(5, count)) end
    end

    local subtree = tree:add(f.can_record, record)
    subtree:set_text(string.format("Record %d: %s", number, summary))
    if channel then subtree:add(f.can_channel, channel):set_generated() end
    local info_item = subtree:add(f.can_info, record(0, 1))
    info_item:add(f.can_ext, record(0, 1))
    info_item:add(f.can_remote, record(0, 1))
    info_item:add(f.can_unused_bits, record(0, 1))
    local length_item = info_item:add(f.can_length, record(0, 1))
    if length > 8 then
        length_item:add_proto_expert_info(ex_long, string.format("Data length %d above 8: read as 8", length))
    end
    subtree:add(f.can_id, record(1, 4), id):add(f.can_id_field, record(1, 4))
    local data_count = remote and 0 or count
    if data_count > 0 then subtree:add(f.can_data, record(5, data_count)) end
    if data_count < 8 then subtree:add(f.can_unused, record(5 + data_count, 8 - data_count)) end

    if can_dissector and number <= ferrix.prefs.handoff_records then
        hand_to_can(record, ext, remote, id, count, pinfo, subtree)
    end
    return summary
end

-- The channel and the direction of a datagram, from the gateway's port at
-- either end; nil for both when neither end is a channel port.
local function channel_of(pinfo)
    local prefs = ferrix.prefs
    if pinfo.src_port == prefs.can0_port then return 0, 1 end
    if pinfo.src_port == prefs.can1_port then return 1, 1 end
    if pinfo.dst_port == prefs.can0_port then return 0, 0 end
    if pinfo.dst_port == prefs.can1_port then return 1, 0 end
    return nil, nil
end

local function plural(count, word)
    return string.format("%d %s%s", count, word, count == 1 and "" or "s")
end

-- Returns the Info text of the datagram (CAN0 3 records).
local function dissect_can(tvb, pinfo, tree)
    local size = tvb:reported_len()
    local records = math.floor(size / RECORD_SIZE)
    local left_over = size % RECORD_SIZE
    local channel, direction = channel_of(pinfo)
    local channel_name = channel and ("CAN" .. channel) or "CAN?"

    if direction then tree:add(f.can_direction, direction):set_generated() end
    tree:add(f.can_count, records):set_generated()

    local summary
    local captured = tvb:len()
    for i = 0, math.min(records, math.floor(captured / RECORD_SIZE)) - 1 do
        summary = dissect_record(tvb(i * RECORD_SIZE, RECORD_SIZE), i + 1, channel, pinfo, tree)
    end
    if left_over > 0 and captured > records * RECORD_SIZE then
        tree:add(f.can_trailing, tvb(records * RECORD_SIZE))
    end
    if left_over > 0 or records == 0 or records > MAX_RECORDS then
        tree:add_proto_expert_info(ex_bad_size, string.format(
            "%d bytes: not a whole run of 1 to %d records of %d bytes", size, MAX_RECORDS, RECORD_SIZE))
    end

    local text
    if left_over > 0 then
        text = string.format("%s and %s", plural(records, "record"), plural(left_over, "byte"))
    elseif records == 1 and summary then
        text = summary
    else
        text = plural(records, "record")
    end
    return channel_name .. " " .. text
end

---------------------------------------------------------------------------
-- Configuration

-- 16 MHz crystal: one time quantum is (BRP + 1) × 125 ns, a bit is
-- 1 + (TSEG1 + 1) + (TSEG2 + 1) quanta.
local function bit_timing(btr0, btr1)
    local prescaler = bit.band(btr0, 0x3F) + 1
    local quanta = 1 + (bit.band(btr1, 0x0F) + 1) + (bit.band(bit.rshift(btr1, 4), 7) + 1)
    local bit_ns = prescaler * quanta * 125
    return math.floor(1e9 / bit_ns + 0.5), prescaler, quanta
end

local function dissect_channel(block, channel, tree)
    local cf = channel_f[channel]
    local subtree = tree:add(cf.block, block)
    subtree:add(cf.acc_code, block(0, 4))
    subtree:add(cf.acc_mask, block(4, 4))
    subtree:add(cf.filter_mode, block(8, 1))
    local btr0 = subtree:add(cf.btr0, block(9, 1))
    btr0:add(cf.sjw, block(9, 1))
    btr0:add(cf.brp, block(9, 1))
    local btr1 = subtree:add(cf.btr1, block(10, 1))
    btr1:add(cf.sam, block(10, 1))
    btr1:add(cf.tseg2, block(10, 1))
    btr1:add(cf.tseg1, block(10, 1))
    local rate, prescaler, quanta = bit_timing(block(9, 1):uint(), block(10, 1):uint())
    local rate_item = subtree:add(cf.bitrate, block(9, 2), rate)
    rate_item:append_text(string.format(" (%d quanta of %d ns)", quanta, prescaler * 125))
    rate_item:set_generated()
    subtree:add(cf.self_txrx, block(11, 1))
    subtree:append_text(string.format(": %s bit/s", rate))
end

-- Addresses in the summary as they are, whatever name resolution says.
local function dotted(range)
    return string.format("%d.%d.%d.%d", range(0, 1):uint(), range(1, 1):uint(), range(2, 1):uint(),
        range(3, 1):uint())
end

-- Adds the record's subtree; returns "host A:P, gateway B:Q".
local function dissect_record_config(record, tree)
    local subtree = tree:add(f.config_record, record)
    subtree:add(f.host_ip, record(0, 4))
    subtree:add(f.host_port, record(4, 2))
    subtree:add(f.dev_ip, record(6, 4))
    subtree:add(f.dev_netmask, record(10, 4))
    subtree:add(f.dev_router, record(14, 4))
    subtree:add(f.dev_port, record(18, 2))
    dissect_channel(record(20, 12), 0, subtree)
    dissect_channel(record(32, 12), 1, subtree)
    return string.format("host %s:%d, gateway %s:%d", dotted(record(0, 4)), record(4, 2):uint(),
        dotted(record(6, 4)), record(18, 2):uint())
end

local function malformed_config(tvb, tree, why)
    if tvb:len() > 0 then tree:add(f.config_payload, tvb()) end
    tree:add_proto_expert_info(ex_config, why)
    return string.format("Malformed (%s)", plural(tvb:reported_len(), "byte"))
end

-- What the host sends to the configuration port: exactly CC DD, or exactly
-- AA BB and the record.
local function dissect_command(tvb, tree)
    local size = tvb:reported_len()
    if tvb:len() < math.min(size, 2) then return plural(size, "byte") end
    local marker = size >= 2 and tvb(0, 2):uint()
    if marker == READ_MARKER and size == 2 then
        tree:add(f.config_command, tvb(0, 2))
        return "Read request"
    end
    if marker == WRITE_MARKER and size == 2 + CONFIG_SIZE then
        tree:add(f.config_command, tvb(0, 2))
        if tvb:len() < size then return "Write" end
        return "Write: " .. dissect_record_config(tvb(2, CONFIG_SIZE), tree)
    end
    return malformed_config(tvb, tree, string.format(
        "%s: neither a read request (CC DD) nor a write (AA BB and %d bytes)", plural(size, "byte"), CONFIG_SIZE))
end

-- What the gateway answers from the configuration port: the record and its
-- MAC address; bytes after those are not read.
local function dissect_reply(tvb, tree)
    local size = tvb:reported_len()
    if size < CONFIG_SIZE + MAC_SIZE then
        return malformed_config(tvb, tree, string.format(
            "%s: a reply holds the %d-byte record and a MAC address", plural(size, "byte"), CONFIG_SIZE))
    end
    if tvb:len() < CONFIG_SIZE + MAC_SIZE then return "Reply" end
    local text = dissect_record_config(tvb(0, CONFIG_SIZE), tree)
    local mac = tvb(CONFIG_SIZE, MAC_SIZE)
    tree:add(f.mac, mac)
    if tvb:len() > CONFIG_SIZE + MAC_SIZE then tree:add(f.config_trailing, tvb(CONFIG_SIZE + MAC_SIZE)) end
    return string.format("Reply: %s, MAC %s", text, mac:bytes():tohex(true, ":"))
end

-- Returns the Info text of the datagram (Config Read request).
local function dissect_config(tvb, pinfo, tree)
    if pinfo.dst_port == ferrix.prefs.config_port then
        return "Config " .. dissect_command(tvb, tree)
    end
    return "Config " .. dissect_reply(tvb, tree)
end

---------------------------------------------------------------------------
-- Registration

-- Sizes are the datagram's own (the reported length): a capture cut by its
-- snap length holds fewer bytes, which is no fault of the datagram; fields
-- are shown as far as the capture holds them.
local function dissect(tvb, pinfo, tree)
    local subtree = tree:add(ferrix, tvb())
    local not_captured = tvb:reported_len() - tvb:len()
    if not_captured > 0 then subtree:add(f.not_captured, not_captured):set_generated() end
    local text
    if pinfo.dst_port == ferrix.prefs.config_port or pinfo.src_port == ferrix.prefs.config_port then
        text = dissect_config(tvb, pinfo, subtree)
    else
        text = dissect_can(tvb, pinfo, subtree)
    end
    if not_captured > 0 then text = text .. " [Packet size limited during capture]" end
    -- A protocol above CAN may have written the Info column and fenced it
    -- (AUTOSAR NM does): the column names the datagram, so the text is ours
    -- alone.
    pinfo.cols.protocol = "FERRIX"
    pinfo.cols.info:clear_fence()
    pinfo.cols.info = text
    return tvb:len()
end

ferrix.dissector = dissect

local registered_ports = {}

local function is_registered(port)
    for _, registered in ipairs(registered_ports) do
        if port == registered then return true end
    end
    return false
end

local function register_ports()
    local udp = DissectorTable.get("udp.port")
    for _, port in ipairs(registered_ports) do udp:remove(port, ferrix) end
    local prefs = ferrix.prefs
    registered_ports = { prefs.can0_port, prefs.can1_port, prefs.host_port, prefs.config_port }
    for _, port in ipairs(registered_ports) do udp:add(port, ferrix) end
end

ferrix.prefs_changed = register_ports
register_ports()

-- UDP hands an empty datagram to no dissector, yet one on the gateway's
-- ports is a fault worth seeing: a post-dissector passes it on.
local udp_length = Field.new("udp.length")
local empty_check = Proto("ferrix_empty", "FERRIX-I/II empty datagram")

function empty_check.dissector(tvb, pinfo, tree)
    local lengths = { udp_length() }
    if #lengths ~= 1 or lengths[1].value ~= 8 then return end
    if not (is_registered(pinfo.src_port) or is_registered(pinfo.dst_port)) then return end
    dissect(tvb(tvb:len(), 0):tvb(), pinfo, tree)
end

register_postdissector(empty_check)
