-- ardour7-lua script: makes a session holding COUNT MIDI tracks ("Synth 1", "Synth 2", ...) with
-- the VST3 plug-in NAME on each, and saves it, for ardour-editor-focus.sh to open in Ardour's window.
-- args: NAME SESSION_DIR COUNT
local name, sessdir, count = arg[1], arg[2], tonumber (arg[3] or "2")
local s = create_session (sessdir, "focus", 48000)
assert (s, "cannot create session")
local pi = ARDOUR.LuaAPI.new_plugin_info (name, ARDOUR.PluginType.VST3)
assert (not pi:isnil (), "plugin not found: " .. name)
for i = 1, count do
	local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	                                   ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
	                                   true, pi, nil, nil, 1, "Synth " .. i,
	                                   ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	assert (tl:size () == 1, "track not created")
end
print ("save_state", Session:save_state ("", false, false, false, false, false))
close_session ()
