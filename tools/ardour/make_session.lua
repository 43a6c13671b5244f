-- Creates the rig's Ardour session with Ardour's headless Lua tool:
--   ardour7-lua make_session.lua <folder> <name> <instrument> <effect>
-- Dummy audio backend at 48 kHz; a MIDI track "Tarn" with the instrument and
-- an audio track "TarnEfx" with the effect, both Linux VST plug-ins named as
-- they name themselves. Both must be in Ardour's VST cache (ardour-vst-scanner)
-- and on LXVST_PATH.
local folder, name, instrument_name, effect_name = arg[1], arg[2], arg[3], arg[4]
assert(effect_name, "usage: make_session.lua <folder> <name> <instrument> <effect>")

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "Ardour's Dummy backend is missing")
AudioEngine:start(false)
assert(AudioEngine:running(), "the Dummy backend did not start")
assert(create_session(folder, name, 48000), "could not create the session in " .. folder)

local function plugin(label)
	local p = ARDOUR.LuaAPI.new_plugin(Session, label, ARDOUR.PluginType.LXVST, "")
	assert(not p:isnil(), label .. " is not in Ardour's VST cache")
	return p
end

local function first(list)
	for route in list:iter() do return route end
	error("Ardour made no track")
end

local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local last = ARDOUR.PresentationInfo.max_order
local normal = ARDOUR.TrackMode.Normal

-- The MIDI track is made without an instrument; the plug-in goes on it as on
-- the audio track, so that a missing one stops the script.
local instrument = first(Session:new_midi_track(midi, stereo, true, ARDOUR.PluginInfo(), nil, nil, 1, "Tarn",
	last, normal, true, false))
assert(instrument:add_processor_by_index(plugin(instrument_name), 0, nil, true) == 0,
	instrument_name .. " did not go on the MIDI track")

local effect = first(Session:new_audio_track(2, 2, nil, 1, "TarnEfx", last, normal, true))
assert(effect:add_processor_by_index(plugin(effect_name), 0, nil, true) == 0,
	effect_name .. " did not go on the audio track")

Session:save_state("", false, false, false, false, false)
print("session " .. folder .. "/" .. name .. ".ardour")
close_session()
