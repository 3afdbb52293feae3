// The project templates a new project starts from: the ids of the built-in presets.

export const PROJECT_TEMPLATES = [
  { id: "00000000-0000-0000-0000-000000000005", name: "Blank" },
  { id: "00000000-0000-0000-0000-000000000001", name: "Macro Economics" },
  { id: "00000000-0000-0000-0000-000000000002", name: "System Behavior" },
  { id: "00000000-0000-0000-0000-000000000003", name: "Knowledge Map" },
  { id: "00000000-0000-0000-0000-000000000004", name: "Project Tracker" },
] as const;
