-- ardour7-lua preset-load.lua PLUGIN_NAME SESSION_DIR: what a musician does with Ardour's own
-- preset box, without its window. A session with the VST3 instrument on a MIDI track; its
-- "Master Volume" set to 0.25 and saved as a user preset by Ardour ("+", "Add": a .vstpreset in
-- ~/.vst3/presets); the knob moved to 0.6; the preset chosen again (load_preset). Prints
-- "load_preset true" when the load returns, then the value it brought back.
local name, sessdir = arg[1], arg[2]
local s = create_session (sessdir, "preset", 48000)
assert (s, "cannot create session")
local pi = ARDOUR.LuaAPI.new_plugin_info (name, ARDOUR.PluginType.VST3)
assert (not pi:isnil (), "plugin not found: " .. name)
local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                   ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                   true, pi, nil, nil, 1, "Synth",
                                   ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert (tl:size () == 1, "track not created")
local tr = tl:front ()

local proc
local i = 0
while true do
	local p = tr:nth_processor (i)
	if p:isnil () then break end
	if not p:to_insert ():isnil () and p:to_insert ():plugin (0):get_info ().type == ARDOUR.PluginType.VST3 then proc = p end
	i = i + 1
end
assert (proc, "plug-in not on the track")
local plug = proc:to_insert ():plugin (0)

-- The control index of the parameter labelled "Master Volume".
local control, n = nil, 0
for j = 0, plug:parameter_count () - 1 do
	if plug:parameter_is_control (j) then
		if plug:parameter_is_input (j) and plug:parameter_label (j) == "Master Volume" then control = n end
		n = n + 1
	end
end
assert (control, "no Master Volume parameter")

local function value ()
	local v = ARDOUR.LuaAPI.get_processor_param (proc, control, true)
	return v
end

-- A value set through Ardour reaches the plug-in in its next process cycle.
ARDOUR.LuaAPI.set_processor_param (proc, control, 0.25)
os.execute ("sleep 1")
local preset = plug:save_preset ("Brimvatter load check")
print ("save_preset", preset.valid, preset.uri)
assert (preset.valid, "Ardour could not save the preset")
ARDOUR.LuaAPI.set_processor_param (proc, control, 0.6)
os.execute ("sleep 1")
print (string.format ("before %.6f", value ()))
io.stdout:flush ()

print ("load_preset", plug:load_preset (preset))
io.stdout:flush ()
os.execute ("sleep 1")
print (string.format ("after %.6f", value ()))
plug:remove_preset ("Brimvatter load check")
close_session ()
print ("done")
