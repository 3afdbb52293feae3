// The one conversion between a node record and the input that creates or changes
// it: a node's editable fields as an input (for undo, pasting, the panel and bulk
// edits), a new node's input with its blank fields, and an update input applied to
// a record (the guest's copy before the host confirms).

import type { CreateNodeInput, NodeParamValue, NodeParamValueInput, TesNode, UpdateNodeInput } from "../api/types";

/** A node's parameter values as the inputs that write them again. */
export function paramValueInputs(values: readonly NodeParamValue[]): NodeParamValueInput[] {
  return values.map((v) => ({
    paramDefId: v.paramDefId,
    value: v.value ?? null,
    isEnabled: v.isEnabled,
    showOnCard: v.showOnCard,
  }));
}

/** The node's editable fields, the input that writes them back. */
export function nodeInput(node: TesNode): UpdateNodeInput {
  return {
    id: node.id,
    ...nodeFields(node),
  };
}

/** The input of a new node with the node's fields, its kind and tags too (a copy of it). */
export function copyInput(node: TesNode, x: number, y: number): CreateNodeInput {
  return { ...nodeFields(node), x, y, kind: node.kind };
}

/** A new node's input: the given fields, every other text and number blank, no parameter values. */
export function newNodeInput(fields: Pick<CreateNodeInput, "title" | "x" | "y"> & Partial<CreateNodeInput>) {
  return {
    description: null,
    eventDate: null,
    color: null,
    confidence: null,
    impactMagnitude: null,
    paramValues: [],
    ...fields,
  } satisfies CreateNodeInput;
}

function nodeFields(node: TesNode) {
  return {
    title: node.title,
    description: node.description ?? null,
    eventDate: node.eventDate ?? null,
    x: node.x,
    y: node.y,
    color: node.color ?? null,
    confidence: node.confidence ?? null,
    impactMagnitude: node.impactMagnitude ?? null,
    paramValues: paramValueInputs(node.paramValues),
    tags: [...node.tags],
  };
}

/** The record with an update input's fields applied; value ids stand in until the host answers. */
export function withNodeInput(node: TesNode, input: UpdateNodeInput): TesNode {
  const paramValues: NodeParamValue[] = (input.paramValues ?? []).map((v, i) => ({
    id: `opt-${node.id}-${i}`,
    nodeId: node.id,
    paramDefId: v.paramDefId,
    value: v.value ?? null,
    isEnabled: v.isEnabled,
    showOnCard: v.showOnCard,
  }));
  return {
    ...node,
    title: input.title,
    x: input.x,
    y: input.y,
    description: input.description ?? null,
    eventDate: input.eventDate ?? null,
    color: input.color ?? null,
    confidence: input.confidence ?? null,
    impactMagnitude: input.impactMagnitude ?? null,
    tags: input.tags ?? node.tags,
    paramValues,
  };
}
